#include "report/pdf/PdfFont.h"

#include "report/pdf/PdfDocument.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vetrana::pdf {

namespace {

double rounded(double value)
{
    return std::round(value * 1000) / 1000;
}

} // namespace

PdfFont::PdfFont(PdfFace &face, PdfDocument &document, int resourceIndex)
    : m_face(face)
    , m_resourceIndex(resourceIndex)
{
    if (!canEmbed())
        return;
    m_objectNumber = document.reserveObject();
    for (char16_t c = 0; c < PdfFace::cachedEnd; ++c) {
        const std::uint16_t glyph = face.glyphFor(c);
        m_glyphs[c] = {glyph, face.width(glyph)};
    }
}

PdfFont::PdfFont(PdfFace &face, const Advances &advances, PdfDocument &document, int resourceIndex)
    : PdfFont(face, document, resourceIndex)
{
    // A glyph has one width: that of the first character shown with it.
    for (char16_t c = 0; c < PdfFace::cachedEnd; ++c) {
        const std::uint16_t glyph = m_glyphs[c].id;
        const auto first = std::find_if(m_glyphs.begin(), m_glyphs.begin() + c,
                                        [&](const Glyph &known) { return known.id == glyph; });
        m_glyphs[c].width = first != m_glyphs.begin() + c ? first->width : rounded(advances[c]);
    }
}

void PdfFont::useGlyph(std::uint32_t glyph, const QString &text)
{
    m_face.useGlyph(glyph, text);
    m_shapedGlyphs.push_back(glyph);
}

// The W array: each run of consecutive glyphs as its first id and its widths.
QByteArray PdfFont::widths() const
{
    std::vector<std::pair<std::uint32_t, double>> shown;
    for (char16_t c = 0; c < PdfFace::cachedEnd; ++c) {
        if (m_charactersUsed[c])
            shown.emplace_back(m_glyphs[c].id, m_glyphs[c].width);
    }
    for (const std::uint32_t glyph : m_shapedGlyphs)
        shown.emplace_back(glyph, m_face.width(glyph));
    // Where a glyph is shown both ways, the width of the characters' is the one text relies on.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    shown.erase(std::unique(shown.begin(), shown.end(),
                            [](const auto &a, const auto &b) { return a.first == b.first; }),
                shown.end());
    PdfBuffer out;
    out << '[';
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (i == 0 || shown[i].first != shown[i - 1].first + 1) {
            if (i > 0)
                out << ']';
            out.appendInt(shown[i].first) << '[';
        }
        out.appendFixed<3>(shown[i].second) << ' ';
    }
    if (!shown.empty())
        out << ']';
    out << ']';
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

void PdfFont::write(PdfDocument &document) const
{
    const int descendant = document.reserveObject();
    PdfBuffer &font = document.beginObject(m_objectNumber);
    font << "<</Type/Font/Subtype/Type0/BaseFont/" << m_face.name()
         << "/Encoding/Identity-H/DescendantFonts[";
    font.appendReference(descendant) << "]/ToUnicode ";
    font.appendReference(m_face.toUnicodeObject()) << ">>";
    document.endObject();

    PdfBuffer &cid = document.beginObject(descendant);
    cid << "<</Type/Font/Subtype/CIDFontType2/BaseFont/" << m_face.name()
        << "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>/FontDescriptor ";
    cid.appendReference(m_face.descriptorObject())
        << "/CIDToGIDMap/Identity/DW 0/W" << widths() << ">>";
    document.endObject();
}

} // namespace vetrana::pdf
