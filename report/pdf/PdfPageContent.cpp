#include "report/pdf/PdfPageContent.h"

#include "report/layout/FontMetricsMeasurer.h"
#include "report/layout/ReportFont.h"
#include "report/pdf/PdfFont.h"
#include "report/pdf/PdfResolution.h"
#include "report/pdf/PdfResources.h"
#include "report/pdf/ShapedGlyphs.h"

#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

namespace vetrana::pdf {

namespace {

constexpr double pointsPerInch = 72;
// Characters below the space are never shown as glyphs.
constexpr char16_t firstShown = 0x20;
// Positions in device pixels: a hundredth is far below what any reader resolves.
constexpr int positionDecimals = 2;
// TJ adjustments in tenths of a thousandth of the font size: a few thousandths of a pixel.
constexpr double adjustmentSteps = 10000;

QImage deviceAt(int dotsPerInch)
{
    QImage device(1, 1, QImage::Format_RGB32);
    const int dotsPerMeter = qRound(dotsPerInch / 0.0254);
    device.setDotsPerMeterX(dotsPerMeter);
    device.setDotsPerMeterY(dotsPerMeter);
    return device;
}

} // namespace

PdfPageContent::PdfPageContent(PdfResources &resources)
    : m_resources(resources)
    , m_geometry(pdfDotsPerInch)
    , m_device(deviceAt(pdfDotsPerInch))
{
}

std::string_view PdfPageContent::write(const Page &page, int heightPoints)
{
    m_out.clear();
    m_inText = false;
    m_font = nullptr;
    m_color = QRgba64::fromRgba(0, 0, 0, 255);
    m_alpha = 255;
    const double scale = pointsPerInch / pdfDotsPerInch;
    m_out.appendFixed<6>(scale) << " 0 0 ";
    m_out.appendFixed<6>(-scale) << " 0 ";
    m_out.appendInt(heightPoints) << " cm\n";
    for (const PageOp &op : page.ops) {
        if (const auto *text = std::get_if<TextOp>(&op))
            writeText(*text);
        else if (const auto *fill = std::get_if<FillOp>(&op))
            writeFill(m_geometry.fillRect(*fill), fill->color);
        else
            writeFill(m_geometry.frameLineRect(std::get<FrameLineOp>(op)),
                      std::get<FrameLineOp>(op).color);
    }
    endText();
    return m_out.view();
}

const PdfPageContent::Face &PdfPageContent::face(const FontSpec &wanted)
{
    for (const Face &known : m_faces) {
        if (known.wanted == wanted)
            return known;
    }
    const MeasuredFont &measured = layoutMeasurer().measured(wanted);
    // The size as the stream states it, so the pen is followed as readers will place it.
    const double size = std::round(wanted.pointSize * pdfDotsPerInch / pointsPerInch * 1e4) / 1e4;
    PdfFont::Advances advances{};
    const double thousandthsPerPixel = m_geometry.layoutToDevice() * 1000 / size;
    for (char16_t c = firstShown; c < PdfFace::cachedEnd; ++c) {
        const QStringView character(&c, 1);
        if (MeasuredFont::isPlain(character))
            advances[c] = measured.width(character) * thousandthsPerPixel;
    }
    PdfFont &font = m_resources.layoutFont(QRawFont::fromFont(reportFont(wanted)), advances);
    return m_faces.emplace_back(Face{wanted, &measured, &font, size});
}

void PdfPageContent::writeFill(const QRect &rect, const QColor &color)
{
    endText();
    setColor(color);
    m_out.appendInt(rect.x()) << ' ';
    m_out.appendInt(rect.y()) << ' ';
    m_out.appendInt(rect.width()) << ' ';
    m_out.appendInt(rect.height()) << " re f\n";
}

void PdfPageContent::writeText(const TextOp &op)
{
    if (op.text.isEmpty())
        return;
    const Face &laidOut = face(op.font);
    const QPointF baseline
        = m_geometry.textBaseline(op, laidOut.measured->width(op.text), laidOut.measured->ascent());
    setColor(op.color);
    if (!writePlain(op, laidOut, baseline))
        writeShaped(op, baseline);
}

// Plain text whose glyphs are all in the font: one TJ, each glyph at the layout's pen
// position. The adjustments are taken from where the previous ones really left the pen, so
// their rounding never adds up along a line.
bool PdfPageContent::writePlain(const TextOp &op, const Face &face, const QPointF &baseline)
{
    MeasuredFont::PenPositions pens;
    if (!face.font->canEmbed() || !face.measured->penPositions(op.text, pens))
        return false;
    PdfFont &font = *face.font;
    for (const QChar c : op.text) {
        if (c.unicode() >= PdfFace::cachedEnd || font.glyphFor(c.unicode()).id == 0)
            return false;
    }
    beginText();
    selectFont(font, face.size);
    appendTextMatrix(baseline);
    m_out << "[<";
    const double scale = m_geometry.layoutToDevice();
    const double stepsPerPixel = adjustmentSteps / face.size;
    double pen = 0;
    for (qsizetype i = 0; i < op.text.size(); ++i) {
        const char16_t c = op.text[i].unicode();
        const auto steps = roundedToInt((pen - pens[i] * scale) * stepsPerPixel);
        if (steps != 0) {
            m_out << '>';
            m_out.appendFixed<1>(static_cast<double>(steps) * 1000 / adjustmentSteps) << '<';
            pen -= static_cast<double>(steps) / stepsPerPixel;
        }
        const PdfFont::Glyph &glyph = font.glyphFor(c);
        m_out.appendHex16(glyph.id);
        pen += glyph.width * face.size / 1000;
        font.useCharacter(c);
    }
    m_out << ">]TJ\n";
    return true;
}

// Text the font alone cannot draw (marks, other scripts), shaped whole as the printer shapes
// it, perhaps in fallback fonts. Readers get the characters of each word from the marked
// content around its glyphs, and find the words apart as on the printer's page.
void PdfPageContent::writeShaped(const TextOp &op, const QPointF &baseline)
{
    QTextLayout layout(op.text, reportFont(op.font), &m_device);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    const QPointF origin = baseline - QPointF(0, line.ascent());
    endText();
    const QString &text = op.text;
    for (qsizetype start = 0; start < text.size();) {
        const bool blank = text[start].isSpace();
        qsizetype end = start;
        while (end < text.size() && text[end].isSpace() == blank)
            ++end;
        const QStringView part = QStringView(text).sliced(start, end - start);
        // The blanks' own glyphs too, where readers that go by glyphs find the words apart
        // whichever way the line runs.
        if (blank)
            writeShapedGlyphs(line, part, int(start), origin);
        else
            writeShapedWord(line, part, int(start), origin);
        start = end;
    }
}

void PdfPageContent::writeShapedWord(const QTextLine &line, QStringView word, int start,
                                     const QPointF &origin)
{
    m_out << "/Span<</ActualText<FEFF";
    for (const QChar c : word)
        m_out.appendHex16(c.unicode());
    m_out << ">>>BDC\n";
    writeShapedGlyphs(line, word, start, origin);
    m_out << "EMC\n";
}

void PdfPageContent::writeShapedGlyphs(const QTextLine &line, QStringView text, int start,
                                       const QPointF &origin)
{
    for (const ShapedGlyph &glyph : shapedGlyphs(line, text, start)) {
        PdfFont &font = m_resources.shapingFont(glyph.font);
        const QPointF at = origin + glyph.position;
        if (!font.canEmbed()) {
            endText();
            writeOutline(glyph.font.pathForGlyph(glyph.id), at);
            continue;
        }
        beginText();
        selectFont(font, glyph.font.pixelSize());
        appendTextMatrix(at);
        m_out << '<';
        m_out.appendHex16(static_cast<std::uint16_t>(glyph.id)) << ">Tj\n";
        font.useGlyph(glyph.id, glyph.text);
    }
    endText();
}

// A glyph of a font that cannot be embedded (no TrueType outlines) is drawn as its outline.
void PdfPageContent::writeOutline(const QPainterPath &glyph, const QPointF &at)
{
    if (glyph.isEmpty())
        return;
    const auto point = [&](const QPointF &p) {
        m_out.appendFixed<positionDecimals>(at.x() + p.x()) << ' ';
        m_out.appendFixed<positionDecimals>(at.y() + p.y()) << ' ';
    };
    for (int i = 0; i < glyph.elementCount(); ++i) {
        const QPainterPath::Element element = glyph.elementAt(i);
        if (element.isCurveTo()) {
            if (i + 2 >= glyph.elementCount())
                break;
            point(element);
            point(glyph.elementAt(++i));
            point(glyph.elementAt(++i));
            m_out << "c\n";
        } else {
            point(element);
            m_out << (element.isMoveTo() ? "m\n" : "l\n");
        }
    }
    m_out << "f\n";
}

void PdfPageContent::setColor(const QColor &color)
{
    const QRgba64 rgba = color.rgba64();
    const int alpha = color.alpha();
    if (alpha != m_alpha) {
        m_resources.appendAlphaState(m_out, alpha);
        m_alpha = alpha;
    }
    if (rgba.red() == m_color.red() && rgba.green() == m_color.green()
        && rgba.blue() == m_color.blue())
        return;
    m_color = rgba;
    m_out << colorOperator(color);
}

// A report has a few colours, each formatted once.
std::string_view PdfPageContent::colorOperator(const QColor &color)
{
    const quint64 key = color.rgba64();
    for (const auto &[known, text] : m_colorOperators) {
        if (known == key)
            return text;
    }
    PdfBuffer text;
    text.appendFixed<4>(color.redF()) << ' ';
    text.appendFixed<4>(color.greenF()) << ' ';
    text.appendFixed<4>(color.blueF()) << " rg\n";
    return m_colorOperators.emplace_back(key, std::string(text.view())).second;
}

void PdfPageContent::beginText()
{
    if (!m_inText)
        m_out << "BT\n";
    m_inText = true;
}

void PdfPageContent::endText()
{
    if (m_inText)
        m_out << "ET\n";
    m_inText = false;
}

void PdfPageContent::selectFont(const PdfFont &font, double size)
{
    if (&font == m_font && size == m_fontSize)
        return;
    m_font = &font;
    m_fontSize = size;
    m_out << "/F";
    m_out.appendInt(font.resourceIndex()) << ' ';
    m_out.appendFixed<4>(size) << " Tf\n";
}

// Text space: the font's size with y up again, its origin at the baseline's start.
void PdfPageContent::appendTextMatrix(const QPointF &at)
{
    m_out << "1 0 0 -1 ";
    m_out.appendFixed<positionDecimals>(at.x()) << ' ';
    m_out.appendFixed<positionDecimals>(at.y()) << " Tm";
}

} // namespace vetrana::pdf
