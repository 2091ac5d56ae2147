#include "report/pages/PageLimits.h"

#include "report/layout/MeasuredFont.h"
#include "report/layout/ReportTemplate.h"
#include "report/layout/ReportTexts.h"
#include "report/summary/NumberMask.h"
#include "report/summary/SummaryField.h"
#include "report/summary/SummaryQuery.h"

#include <QHash>
#include <QLocale>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vetrana {

namespace {

// Unicode's stream-safe text format lets a character carry at most 30 combining marks after
// its base; UTF-8 takes at most 4 bytes for each.
constexpr qsizetype maxCodePointsPerCharacter = 31;
constexpr qsizetype maxUtf8BytesPerCodePoint = 4;

constexpr double pointMm = 25.4 / 72;

qsizetype characterCount(const QString &text)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (graphemes.toNextBoundary() >= 0)
        ++count;
    return count;
}

qsizetype widestTextField()
{
    const SummaryQuery query;
    int widest = 0;
    for (const SummaryField *field : query.fields())
        if (field->type() == SummaryField::Type::String)
            widest = std::max(widest, field->width());
    return widest;
}

// The longest text an item of this kind can be given, before its box cuts it.
qsizetype longestTextOf(const ItemSpec &item)
{
    const QDateTime lastMoment(QDate(9999, 12, 31), QTime(23, 59, 59));
    switch (item.kind) {
    case ItemKind::FixedText:
        return characterCount(item.source);
    case ItemKind::Subtitle:
        return characterCount(settlementSubtitle(lastMoment.date()));
    case ItemKind::DataField:
        return std::max(widestTextField(),
                        characterCount(formatNumberMask(-std::numeric_limits<double>::max())));
    case ItemKind::RunningSum:
        return characterCount(formatNumberMask(-std::numeric_limits<double>::max()));
    case ItemKind::DateTime:
        return characterCount(footerDateTime(lastMoment));
    case ItemKind::PageNumber:
        return characterCount(QString::number(std::numeric_limits<int>::min()));
    }
    return 0;
}

// The lines an item's box can keep: the box height plus the 0.1 mm the layout allows, over a
// line no lower than the font's size.
std::size_t maxLinesOf(const ItemSpec &item)
{
    return std::size_t(std::floor((item.boxMm.height() + 0.1) / (item.font.pointSize * pointMm)))
        + 1;
}

// A band's background, a white box and the lines of each item, its two frame lines.
std::size_t maxOpsOf(const ReportTemplate &report, BandId id)
{
    std::size_t ops = 1 + 2;
    for (const ItemSpec &item : report.itemsOf(id))
        ops += 1 + maxLinesOf(item);
    return ops;
}

std::size_t mostOpsOnAPage(const ReportTemplate &report)
{
    int shortestAdvanceTenths = std::numeric_limits<int>::max();
    std::size_t mostOpsOfABand = 0;
    for (std::size_t i = 0; i < bandCount; ++i) {
        const BandSpec &band = report.band(BandId(i));
        shortestAdvanceTenths = std::min(shortestAdvanceTenths, band.advanceTenths);
        mostOpsOfABand = std::max(mostOpsOfABand, maxOpsOf(report, band.id));
    }
    const double sheetTenths = report.page().sheetMm.height() * 10;
    const auto bands = std::size_t(std::ceil(sheetTenths / shortestAdvanceTenths)) + 1;
    return bands * mostOpsOfABand;
}

void addFont(std::vector<FontSpec> &fonts, const FontSpec &font)
{
    if (std::find(fonts.begin(), fonts.end(), font) == fonts.end())
        fonts.push_back(font);
}

PageLimits limitsOfTheReport()
{
    PageLimits limits;
    limits.maxLineThicknessMm = ReportTemplate::frameThicknessMm;
    for (const Orientation orientation : {Orientation::Portrait, Orientation::Landscape}) {
        const ReportTemplate report(orientation);
        limits.sheetsMm.push_back(report.page().sheetMm);
        for (const ItemSpec &item : report.items()) {
            addFont(limits.fonts, item.font);
            limits.maxTextCharacters = std::max(limits.maxTextCharacters, longestTextOf(item));
        }
        limits.maxOpsPerPage = std::max(limits.maxOpsPerPage, mostOpsOnAPage(report));
    }
    return limits;
}

} // namespace

PageLimits PageLimits::ofReport()
{
    // Worked out once per locale: its number, date and time texts set the longest line.
    static QHash<QString, PageLimits> known;
    const QString locale = QLocale().name();
    if (const auto found = known.constFind(locale); found != known.cend())
        return *found;
    return *known.insert(locale, limitsOfTheReport());
}

bool PageLimits::allowsSheet(const QSizeF &sheetMm) const
{
    return std::find(sheetsMm.begin(), sheetsMm.end(), sheetMm) != sheetsMm.end();
}

bool PageLimits::allowsFont(const FontSpec &font) const
{
    return std::find(fonts.begin(), fonts.end(), font) != fonts.end();
}

bool PageLimits::allowsText(const QString &text) const
{
    if (text.size() > maxTextCharacters * maxCodePointsPerCharacter * 2)
        return false;
    return characterCount(text) <= maxTextCharacters;
}

qsizetype PageLimits::maxTextBytes() const
{
    return maxTextCharacters * maxCodePointsPerCharacter * maxUtf8BytesPerCodePoint;
}

bool PageLimits::needsShaping(const QString &text)
{
    return !MeasuredFont::isPlain(text);
}

} // namespace vetrana
