#include "report/pdf/PdfFont.h"

#include "report/pdf/PdfDocument.h"

#include <cmath>
#include <string>

namespace vetrana::pdf {

namespace {

// A ToUnicode map holds at most this many entries per block.
constexpr int entriesPerBlock = 100;

double rounded(double value)
{
    return std::round(value * 1000) / 1000;
}

void appendReference(PdfBuffer &out, int object)
{
    out.appendInt(object) << " 0 R";
}

} // namespace

PdfFont::PdfFont(const QRawFont &font, PdfDocument &document, int resourceIndex)
    : m_font(font)
    , m_file(font)
    , m_resourceIndex(resourceIndex)
{
    if (!m_file.isValid())
        return;
    m_objectNumber = document.reserveObject();
    m_glyphsUsed.assign(static_cast<std::size_t>(m_file.glyphCount()), false);
    QChar characters[cachedEnd];
    for (char16_t c = 0; c < cachedEnd; ++c)
        characters[c] = QChar(c);
    quint32 glyphs[cachedEnd] = {};
    int count = cachedEnd;
    if (!m_font.glyphIndexesForChars(characters, cachedEnd, glyphs, &count) || count != cachedEnd)
        return;
    for (char16_t c = 0; c < cachedEnd; ++c) {
        // Control characters draw nothing; they are never shown as glyphs.
        if (c < 0x20 || glyphs[c] >= std::uint32_t(m_file.glyphCount()))
            continue;
        m_cached[c] = {static_cast<std::uint16_t>(glyphs[c]), width(glyphs[c])};
    }
}

void PdfFont::useGlyph(std::uint32_t glyph)
{
    if (glyph < m_glyphsUsed.size())
        m_glyphsUsed[glyph] = true;
}

double PdfFont::width(std::uint32_t glyph) const
{
    const double units = m_file.advance(static_cast<std::uint16_t>(glyph));
    return rounded(units * 1000 / m_file.unitsPerEm());
}

std::vector<bool> PdfFont::glyphsUsed() const
{
    std::vector<bool> used = m_glyphsUsed;
    for (char16_t c = 0; c < cachedEnd; ++c) {
        if (m_charactersUsed[c])
            used[m_cached[c].id] = true;
    }
    return used;
}

// Each glyph shown for a character reads back as that character.
std::vector<char16_t> PdfFont::textOfGlyphs() const
{
    std::vector<char16_t> text(m_glyphsUsed.size(), 0);
    for (char16_t c = 0; c < cachedEnd; ++c) {
        if (m_charactersUsed[c] && text[m_cached[c].id] == 0)
            text[m_cached[c].id] = c;
    }
    return text;
}

// The PostScript-style name with a subset tag of six letters drawn from the glyphs embedded,
// so that two different subsets of one face never share a name.
QByteArray PdfFont::baseFontName(const std::vector<bool> &used) const
{
    std::uint32_t hash = 2166136261u;
    for (std::size_t glyph = 0; glyph < used.size(); ++glyph) {
        if (used[glyph])
            hash = (hash ^ static_cast<std::uint32_t>(glyph)) * 16777619u;
    }
    QByteArray name;
    for (int i = 0; i < 6; ++i, hash /= 26)
        name.append(static_cast<char>('A' + hash % 26));
    name.append('+');
    QString face = m_font.familyName();
    const QString style = m_font.styleName();
    if (!style.isEmpty() && style != QLatin1String("Regular"))
        face += QLatin1Char('-') + style;
    for (const QChar c : face) {
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-'))
            name.append(static_cast<char>(c.unicode()));
    }
    return name;
}

// The W array: each run of consecutive glyphs as its first id and its widths.
QByteArray PdfFont::widths(const std::vector<bool> &used) const
{
    PdfBuffer out;
    out << '[';
    for (std::size_t glyph = 0; glyph < used.size();) {
        if (!used[glyph]) {
            ++glyph;
            continue;
        }
        out.appendInt(static_cast<std::int64_t>(glyph)) << '[';
        for (; glyph < used.size() && used[glyph]; ++glyph)
            out.appendFixed<3>(width(static_cast<std::uint32_t>(glyph))) << ' ';
        out << ']';
    }
    out << ']';
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

QByteArray PdfFont::toUnicode(const std::vector<char16_t> &text)
{
    PdfBuffer out;
    out << "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
           "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
           "/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n"
           "1 begincodespacerange\n<0000><FFFF>\nendcodespacerange\n";
    std::vector<std::uint16_t> glyphs;
    for (std::size_t glyph = 0; glyph < text.size(); ++glyph) {
        if (text[glyph] != 0)
            glyphs.push_back(static_cast<std::uint16_t>(glyph));
    }
    for (std::size_t first = 0; first < glyphs.size(); first += entriesPerBlock) {
        const std::size_t end = std::min(glyphs.size(), first + entriesPerBlock);
        out.appendInt(static_cast<std::int64_t>(end - first)) << " beginbfchar\n";
        for (std::size_t i = first; i < end; ++i) {
            out << '<';
            out.appendHex16(glyphs[i]) << "><";
            out.appendHex16(text[glyphs[i]]) << ">\n";
        }
        out << "endbfchar\n";
    }
    out << "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

void PdfFont::write(PdfDocument &document) const
{
    const std::vector<bool> used = glyphsUsed();
    const QByteArray name = baseFontName(used);
    const int descendant = document.reserveObject();
    const int descriptor = document.reserveObject();
    const int fontFile = document.reserveObject();
    const int unicode = document.reserveObject();

    PdfBuffer &font = document.beginObject(m_objectNumber);
    font << "<</Type/Font/Subtype/Type0/BaseFont/" << name
         << "/Encoding/Identity-H/DescendantFonts[";
    appendReference(font, descendant);
    font << "]/ToUnicode ";
    appendReference(font, unicode);
    font << ">>";
    document.endObject();

    PdfBuffer &cid = document.beginObject(descendant);
    cid << "<</Type/Font/Subtype/CIDFontType2/BaseFont/" << name
        << "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>/FontDescriptor ";
    appendReference(cid, descriptor);
    cid << "/CIDToGIDMap/Identity/DW 0/W" << widths(used) << ">>";
    document.endObject();

    const double scale = 1000.0 / m_file.unitsPerEm();
    const QRectF box = m_file.boundingBox();
    PdfBuffer &about = document.beginObject(descriptor);
    about << "<</Type/FontDescriptor/FontName/" << name << "/Flags 4/FontBBox[";
    for (const double edge : {box.left(), box.top(), box.right(), box.bottom()})
        about.appendFixed<0>(edge * scale) << ' ';
    about << "]/ItalicAngle 0/Ascent ";
    about.appendFixed<0>(m_file.ascent() * scale) << "/Descent ";
    about.appendFixed<0>(m_file.descent() * scale) << "/CapHeight ";
    about.appendFixed<0>(m_file.ascent() * scale) << "/StemV 80/FontFile2 ";
    appendReference(about, fontFile);
    about << ">>";
    document.endObject();

    const QByteArray file = m_file.subset(used);
    const std::string length = "/Length1 " + std::to_string(file.size());
    document.writeStream(fontFile, length,
                         std::string_view(file.constData(), static_cast<std::size_t>(file.size())));
    const QByteArray map = toUnicode(textOfGlyphs());
    document.writeStream(unicode, {},
                         std::string_view(map.constData(), static_cast<std::size_t>(map.size())));
}

} // namespace vetrana::pdf
