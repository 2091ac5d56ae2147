#pragma once

#include "report/pages/Page.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace vetrana {

enum class BandId {
    QRBand1,
    QRBand4,
    ChildBand2,
    QRGroup1,
    QRBand2,
    QRBand_gf,
    ChildBand3,
    QRBand3,
    QRBand5
};
inline constexpr std::size_t bandCount = 9;

enum class BandKind {
    Title,
    ColumnHeader,
    Child,
    GroupHeader,
    Detail,
    GroupFooter,
    Summary,
    PageFooter
};

enum class ItemKind { FixedText, Subtitle, DataField, RunningSum, DateTime, PageNumber };

enum class Orientation { Portrait, Landscape };

struct PageSetup
{
    QSizeF sheetMm;
    double marginMm = 10;
    double bandWidthMm = 0;
};

struct BandSpec
{
    BandId id;
    QString name;
    BandKind kind;
    double heightMm;
    // The height rounded to 0.1 mm: how far the position moves down.
    int advanceTenths;
    // The room a band needs to be placed on the current page; its advance, except for the
    // summary band, which is tested with its held height.
    double roomNeededTenths;
    QColor background;
    bool frameTop;
    bool frameBottom;
    std::optional<BandId> child;
};

struct ItemSpec
{
    BandId band;
    QString name;
    ItemKind kind;
    // The literal of a fixed text or the subtitle, or the field a data item shows.
    QString source;
    QRectF boxMm;
    TextOp::Align align;
    FontSpec font;
    bool autoSize = false;
};

// The report QuickRep1: page setup, bands and printed items. Only the subtitle's text changes
// at run time.
class ReportTemplate
{
public:
    explicit ReportTemplate(Orientation orientation = Orientation::Portrait);

    Orientation orientation() const { return m_orientation; }
    const PageSetup &page() const { return m_page; }
    const BandSpec &band(BandId id) const { return m_bands[static_cast<std::size_t>(id)]; }
    const std::vector<ItemSpec> &items() const { return m_items; }
    // The items of one band, in drawing order.
    std::span<const ItemSpec> itemsOf(BandId id) const;
    const ItemSpec *item(const QString &name) const;

    // The hook before production sets the subtitle (QRLabel_szuro) through this.
    void setItemText(const QString &name, const QString &text);

    // Where the page footer's top lies: the sheet's length less the bottom margin and the
    // footer's advance.
    double pageFooterTopMm() const;
    // The page length less the bottom margin and the page footer's height, in whole tenths.
    int roomLimitTenths() const;
    // Whether a band placed at a position (whole tenths from the sheet's top edge) still fits
    // on the page: the room left is at least the room the band needs.
    bool fitsAt(BandId id, int positionTenths) const;

    // QRGroup1 groups the rows by this integer field.
    static inline const QString groupField{QStringLiteral("sajat")};

    static inline const QColor bandGrey{228, 228, 228};
    static inline const QColor frameColor{Qt::black};
    static inline const QColor textColor{Qt::black};
    // 1 point.
    static constexpr double frameThicknessMm = 25.4 / 72;
    // The bottom frame line's edge lies this far below the band's held height.
    static constexpr double bottomEdgeBelowHeightMm = 0.1;

private:
    Orientation m_orientation;
    PageSetup m_page;
    std::array<BandSpec, bandCount> m_bands;
    std::vector<ItemSpec> m_items;
};

} // namespace vetrana
