#pragma once

#include "report/layout/DeviceGeometry.h"
#include "report/pages/Page.h"
#include "report/pdf/PdfBuffer.h"

#include <QImage>
#include <QRgba64>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QPainterPath;
class QTextLine;

namespace vetrana {
class MeasuredFont;
}

namespace vetrana::pdf {

class PdfFont;
class PdfResources;

// Turns a page's drawing operations into a PDF content stream, placed as PagePainter places
// them at the layout's resolution: fills and frame lines on the same rounded device pixels,
// each glyph of plain text at the layout's pen position (one TJ per text, its adjustments
// taken from the pen positions and the font's widths), other text shaped as Qt shapes it for
// the printer and marked with its characters as /ActualText.
class PdfPageContent
{
public:
    explicit PdfPageContent(PdfResources &resources);

    // The page's content, valid until the next call. The stream draws in device pixels from
    // the sheet's top-left corner on a page `heightPoints` high.
    std::string_view write(const Page &page, int heightPoints);

private:
    // A report font as plain text uses it, looked up once per font of the run.
    struct Face
    {
        FontSpec wanted;
        const MeasuredFont *measured;
        PdfFont *font;
        double size;
    };

    const Face &face(const FontSpec &wanted);
    void writeFill(const QRect &rect, const QColor &color);
    void writeText(const TextOp &op);
    bool writePlain(const TextOp &op, const Face &face, const QPointF &baseline);
    void writeShaped(const TextOp &op, const QPointF &baseline);
    void writeShapedWord(const QTextLine &line, QStringView word, int start, const QPointF &origin);
    void writeShapedGlyphs(const QTextLine &line, QStringView text, int start,
                           const QPointF &origin);
    void writeOutline(const QPainterPath &glyph, const QPointF &at);
    void setColor(const QColor &color);
    std::string_view colorOperator(const QColor &color);
    void beginText();
    void endText();
    void selectFont(const PdfFont &font, double size);
    void appendTextMatrix(const QPointF &at);

    PdfResources &m_resources;
    DeviceGeometry m_geometry;
    // A paint device of the PDF's resolution, for shaping text as the printer shapes it.
    QImage m_device;
    PdfBuffer m_out;
    std::vector<Face> m_faces;
    std::vector<std::pair<quint64, std::string>> m_colorOperators;

    // The graphics state the stream has set so far on this page.
    bool m_inText = false;
    const PdfFont *m_font = nullptr;
    double m_fontSize = 0;
    QRgba64 m_color;
    int m_alpha = 255;
};

} // namespace vetrana::pdf
