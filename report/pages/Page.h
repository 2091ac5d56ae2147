#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <variant>
#include <vector>

namespace vetrana {

// A produced page as plain values: drawing operations in sheet millimetres, measured from
// the top-left corner of the physical sheet. The painter turns them into device pixels.

struct FontSpec
{
    QString family;
    double pointSize = 10;
    bool bold = false;

    bool operator==(const FontSpec &other) const
    {
        // Copies of one font share their family's characters, so most comparisons end early.
        return pointSize == other.pointSize && bold == other.bold
            && (family.constData() == other.family.constData() || family == other.family);
    }
};

struct FillOp
{
    QRectF rectMm;
    QColor color;

    bool operator==(const FillOp &) const = default;
};

// A band's frame line: it lies inside the band, growing down from a top edge or up from a
// bottom edge, and is never drawn thinner than one device pixel.
struct FrameLineOp
{
    enum class Edge { Top, Bottom };

    double leftMm = 0;
    double rightMm = 0;
    double edgeYMm = 0;
    Edge edge = Edge::Top;
    double thicknessMm = 0;
    QColor color;

    bool operator==(const FrameLineOp &) const = default;
};

// One line of text. The anchor is the top of the text cell (ascent included) at the left
// edge, the right edge or the middle of the text, as the alignment says.
struct TextOp
{
    enum class Align { Left, Right, Center };

    QString text;
    FontSpec font;
    QColor color;
    QPointF anchorMm;
    Align align = Align::Left;

    bool operator==(const TextOp &) const = default;
};

using PageOp = std::variant<FillOp, FrameLineOp, TextOp>;

// Visits a page operation with one lambda for each kind:
// std::visit(Overloaded{[](const FillOp &) {...}, ...}, op).
template<class... Fs> struct Overloaded : Fs...
{
    using Fs::operator()...;
};
template<class... Fs> Overloaded(Fs...) -> Overloaded<Fs...>;

struct Page
{
    QSizeF sheetMm;
    std::vector<PageOp> ops;

    bool operator==(const Page &) const = default;
};

} // namespace vetrana
