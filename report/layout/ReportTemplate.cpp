/*
 * Holds the fixed design of the report as two tables, bands and printed items, and answers the
 * questions of space that decide page breaks. The orientation changes only the page setup; both
 * orientations share the same bands and item boxes. Lengths are in millimetres, but positions down
 * the page are counted in whole tenths, so that adding up many bands gathers no rounding error.
 * After construction only setItemText() changes anything.
 */
#include "report/layout/ReportTemplate.h"

#include <QtMath>

#include <algorithm>

namespace vetrana {

namespace {

using Align = TextOp::Align;

const QColor white{Qt::white};
// The header's inline bandGrey is defined above this line in the same translation unit, so it is
// initialised before being copied here.
const QColor grey = ReportTemplate::bandGrey;

PageSetup pageSetupFor(Orientation orientation)
{
    // The band width is the sheet less both margins, 297 - 2 * 10 = 277; portrait uses 189.97, the
    // width of the title's boxes.
    if (orientation == Orientation::Landscape)
        return {QSizeF(297, 210), 10, 277};
    return {QSizeF(210, 297), 10, 189.97};
}

// The rows must stand in the order of BandId, because band() uses the id as an index. Advances are
// written out and not computed from the height: 2.65 mm moves the position 26 tenths. A changed
// height therefore needs its advance and room changed too.
std::array<BandSpec, bandCount> reportBands()
{
    using enum BandId;
    using K = BandKind;
    // clang-format off
    //  band        name           kind             height advance room   background top    bottom child
    return {{
        {QRBand1,    "QRBand1",    K::Title,        15.61, 156, 156,   white, false, false, std::nullopt},
        {QRBand4,    "QRBand4",    K::ColumnHeader,  5.03,  50,  50,   white, false, true,  ChildBand2},
        {ChildBand2, "ChildBand2", K::Child,         2.65,  26,  26,   white, false, false, std::nullopt},
        {QRGroup1,   "QRGroup1",   K::GroupHeader,   5.03,  50,  50,   grey,  true,  true,  std::nullopt},
        {QRBand2,    "QRBand2",    K::Detail,        5.03,  50,  50,   white, false, false, std::nullopt},
        {QRBand_gf,  "QRBand_gf",  K::GroupFooter,   5.03,  50,  50,   grey,  true,  true,  ChildBand3},
        {ChildBand3, "ChildBand3", K::Child,         2.65,  26,  26,   white, false, false, std::nullopt},
        {QRBand3,    "QRBand3",    K::Summary,       5.03,  50,  50.27, grey, true,  true,  std::nullopt},
        {QRBand5,    "QRBand5",    K::PageFooter,    4.50,  45,  45,   grey,  true,  true,  std::nullopt},
    }};
    // clang-format on
}

// Items of one band must stay next to each other, or itemsOf() loses those after the gap; their
// order within the band is the drawing order. For a DataField or RunningSum the source is a field
// name that the row source must know.
std::vector<ItemSpec> reportItems()
{
    using enum BandId;
    using K = ItemKind;
    const FontSpec title{"Arial", 14, true};
    const FontSpec bold10{"Arial", 10, true};
    const FontSpec plain10{"Arial", 10, false};
    const FontSpec bold9{"Arial", 9, true};
    // clang-format off
    //  band       name                kind           source                   left    top   width  height align          font     auto size
    return {
        {QRBand1,   "QRLabel1",         K::FixedText,  "Vetrana",               {  0.00, 1.59, 189.97, 6.09}, Align::Center, title},
        {QRBand1,   "QRLabel_szuro",    K::Subtitle,   "",                      {  0.00, 7.94, 189.97, 6.09}, Align::Center, bold10},
        {QRBand4,   "QRLabel_cegnev",   K::FixedText,  "Név",                   {  0.00, 0.00,   5.82, 4.50}, Align::Left,   plain10, true},
        {QRBand4,   "QRLabel3",         K::FixedText,  "Mee",                   {116.42, 0.00,   7.94, 4.50}, Align::Left,   plain10},
        {QRBand4,   "QRLabel2",         K::FixedText,  "Készlet",               {124.88, 0.00,  29.10, 4.50}, Align::Right,  plain10},
        {QRBand4,   "QRLabel_egyenleg", K::FixedText,  "Készlet érték",         {154.78, 0.00,  34.40, 4.50}, Align::Right,  plain10},
        {QRGroup1,  "QRDBText5",        K::DataField,  "sajat_text",            {  0.00, 0.00, 188.65, 4.50}, Align::Left,   bold10},
        {QRBand2,   "QRDBText1",        K::DataField,  "nev_teljes",            {  0.00, 0.00, 114.83, 4.50}, Align::Left,   plain10},
        {QRBand2,   "QRDBText3",        K::DataField,  "mee",                   {116.42, 0.26,   7.94, 4.50}, Align::Left,   plain10},
        {QRBand2,   "QRDBText4",        K::DataField,  "keszlet",               {124.88, 0.26,  29.10, 4.50}, Align::Right,  plain10},
        {QRBand2,   "QRDBText2",        K::DataField,  "keszlet_ertek",         {154.78, 0.00,  34.40, 4.50}, Align::Right,  plain10},
        {QRBand_gf, "QRExpr2",          K::RunningSum, "keszlet_ertek",         {154.78, 0.00,  34.40, 4.50}, Align::Right,  plain10},
        {QRBand3,   "QRLabel5",         K::FixedText,  "Végösszesen:",          {116.42, 0.00,  36.78, 4.50}, Align::Right,  bold10},
        {QRBand3,   "QRExpr1",          K::RunningSum, "keszlet_ertek",         {154.78, 0.00,  34.40, 4.50}, Align::Right,  plain10},
        {QRBand5,   "QRSysData1",       K::DateTime,   "",                      {  0.00, 0.53,  17.46, 4.50}, Align::Left,   bold9,   true},
        {QRBand5,   "QRSysData2",       K::PageNumber, "",                      {160.87, 0.53,  28.84, 4.50}, Align::Right,  bold9},
    };
    // clang-format on
}

} // namespace

ReportTemplate::ReportTemplate(Orientation orientation)
    : m_orientation(orientation)
    , m_page(pageSetupFor(orientation))
    , m_bands(reportBands())
    , m_items(reportItems())
{
}

// The span looks into m_items and is valid only as long as the template lives. A band without
// items, such as ChildBand2, gives an empty span, since both searches then end at the list's end.
std::span<const ItemSpec> ReportTemplate::itemsOf(BandId id) const
{
    // The table lists each band's items together.
    const auto first = std::find_if(m_items.begin(), m_items.end(),
                                    [id](const ItemSpec &item) { return item.band == id; });
    const auto last = std::find_if(first, m_items.end(),
                                   [id](const ItemSpec &item) { return item.band != id; });
    return {first, last};
}

// Names are compared exactly, with case; an unknown name gives nullptr.
const ItemSpec *ReportTemplate::item(const QString &name) const
{
    for (const ItemSpec &candidate : m_items) {
        if (candidate.name == name)
            return &candidate;
    }
    return nullptr;
}

void ReportTemplate::setItemText(const QString &name, const QString &text)
{
    // Changes the text in place, so pointers and spans to the items stay valid. An unknown name
    // changes nothing, and on a data item or a sum this would replace the field name, not a
    // printed text.
    for (ItemSpec &candidate : m_items) {
        if (candidate.name == name)
            candidate.source = text;
    }
}

double ReportTemplate::pageFooterTopMm() const
{
    // Portrait: 297 - 10 - 4.5 = 282.5 mm.
    return m_page.sheetMm.height() - m_page.marginMm - band(BandId::QRBand5).advanceTenths / 10.0;
}

int ReportTemplate::roomLimitTenths() const
{
    // Portrait gives 2970 - 100 - 45 = 2825 and landscape 1955, the same edge as
    // pageFooterTopMm(). That one uses the footer's advance and this one its height, so the two
    // must agree or bands could run into the footer.
    return qRound(m_page.sheetMm.height() * 10 - m_page.marginMm * 10
                  - band(BandId::QRBand5).heightMm * 10);
}

bool ReportTemplate::fitsAt(BandId id, int positionTenths) const
{
    // At 2775 in portrait 50 tenths are left: a detail row needing 50 still fits, while the
    // summary needing 50.27 goes to the next page. A position beyond the limit leaves negative
    // room, so no band fits there.
    return band(id).roomNeededTenths <= roomLimitTenths() - positionTenths;
}

} // namespace vetrana
