#include "report/pdf/PdfFace.h"

#include "report/pdf/PdfDocument.h"

#include <cmath>
#include <string>

namespace vetrana::pdf {

namespace {

// A ToUnicode map holds at most this many entries per block, and at most 512 bytes of text
// an entry.
constexpr std::size_t entriesPerBlock = 100;
constexpr qsizetype maxTextOfGlyph = 256;

bool isOneCharacter(const QString &text)
{
    return text.size() == 1 || (text.size() == 2 && text[0].isHighSurrogate());
}

} // namespace

PdfFace::PdfFace(const QRawFont &font, PdfDocument &document)
    : m_font(font)
    , m_file(font)
{
    if (!m_file.isValid())
        return;
    m_descriptor = document.reserveObject();
    m_fontFile = document.reserveObject();
    m_toUnicode = document.reserveObject();
    m_glyphsUsed.assign(static_cast<std::size_t>(m_file.glyphCount()), false);
    m_textOfGlyphs.assign(static_cast<std::size_t>(m_file.glyphCount()), 0);
    m_shapedTextOfGlyphs.resize(static_cast<std::size_t>(m_file.glyphCount()));
    QChar characters[cachedEnd];
    for (char16_t c = 0; c < cachedEnd; ++c)
        characters[c] = QChar(c);
    quint32 glyphs[cachedEnd] = {};
    int count = cachedEnd;
    if (!m_font.glyphIndexesForChars(characters, cachedEnd, glyphs, &count) || count != cachedEnd)
        return;
    // Control characters draw nothing; they are never shown as glyphs.
    for (char16_t c = 0x20; c < cachedEnd; ++c) {
        if (glyphs[c] < std::uint32_t(m_file.glyphCount()))
            m_glyphs[c] = static_cast<std::uint16_t>(glyphs[c]);
    }
}

double PdfFace::width(std::uint32_t glyph) const
{
    const double units = m_file.advance(static_cast<std::uint16_t>(glyph));
    return std::round(units * 1000 / m_file.unitsPerEm() * 1000) / 1000;
}

void PdfFace::useCharacters(const std::array<bool, cachedEnd> &used)
{
    for (char16_t c = 0; c < cachedEnd; ++c) {
        if (!used[c])
            continue;
        const std::uint16_t glyph = m_glyphs[c];
        m_glyphsUsed[glyph] = true;
        if (m_textOfGlyphs[glyph] == 0)
            m_textOfGlyphs[glyph] = c;
    }
}

void PdfFace::useGlyph(std::uint32_t glyph, const QString &text)
{
    if (glyph >= m_glyphsUsed.size())
        return;
    m_glyphsUsed[glyph] = true;
    // A glyph once read as one character keeps it (a letter composed with its mark is read
    // as the composed letter); else the first text it stood for.
    QString &known = m_shapedTextOfGlyphs[glyph];
    if (!known.isEmpty() && (isOneCharacter(known) || !isOneCharacter(text)))
        return;
    qsizetype length = std::min(text.size(), maxTextOfGlyph);
    if (length < text.size() && text[length].isLowSurrogate())
        --length;
    known = text.first(length);
}

// The PostScript-style name with a subset tag of six letters drawn from the glyphs embedded,
// so that two different subsets of one face never share a name.
QByteArray PdfFace::subsetName() const
{
    std::uint32_t hash = 2166136261u;
    for (std::size_t glyph = 0; glyph < m_glyphsUsed.size(); ++glyph) {
        if (m_glyphsUsed[glyph])
            hash = (hash ^ static_cast<std::uint32_t>(glyph)) * 16777619u;
    }
    QByteArray name;
    for (int i = 0; i < 6; ++i, hash /= 26)
        name.append(static_cast<char>('A' + hash % 26));
    name.append('+');
    // The font's own PostScript name where it has one: Windows' engines report no style name
    // for some faces, so family and style alone would name a bold face as the regular one.
    const QByteArray own = m_file.postScriptName();
    if (!own.isEmpty())
        return name + own;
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

// The character a glyph is shown for takes precedence over any text it stood for in shaped
// text: a glyph read as itself wherever it is.
QString PdfFace::textOf(std::size_t glyph) const
{
    if (m_textOfGlyphs[glyph] != 0)
        return QString(QChar(m_textOfGlyphs[glyph]));
    return m_shapedTextOfGlyphs[glyph];
}

QByteArray PdfFace::toUnicode() const
{
    PdfBuffer out;
    out << "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
           "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
           "/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n"
           "1 begincodespacerange\n<0000><FFFF>\nendcodespacerange\n";
    std::vector<std::uint16_t> glyphs;
    for (std::size_t glyph = 0; glyph < m_textOfGlyphs.size(); ++glyph) {
        if (!textOf(glyph).isEmpty())
            glyphs.push_back(static_cast<std::uint16_t>(glyph));
    }
    for (std::size_t first = 0; first < glyphs.size(); first += entriesPerBlock) {
        const std::size_t end = std::min(glyphs.size(), first + entriesPerBlock);
        out.appendInt(static_cast<std::int64_t>(end - first)) << " beginbfchar\n";
        for (std::size_t i = first; i < end; ++i) {
            out << '<';
            out.appendHex16(glyphs[i]) << "><";
            for (const QChar c : textOf(glyphs[i]))
                out.appendHex16(c.unicode());
            out << ">\n";
        }
        out << "endbfchar\n";
    }
    out << "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

void PdfFace::write(PdfDocument &document)
{
    m_name = subsetName();
    const double scale = 1000.0 / m_file.unitsPerEm();
    const QRectF box = m_file.boundingBox();
    PdfBuffer &about = document.beginObject(m_descriptor);
    about << "<</Type/FontDescriptor/FontName/" << m_name << "/Flags 4/FontBBox[";
    for (const double edge : {box.left(), box.top(), box.right(), box.bottom()})
        about.appendFixed<0>(edge * scale) << ' ';
    about << "]/ItalicAngle 0/Ascent ";
    about.appendFixed<0>(m_file.ascent() * scale) << "/Descent ";
    about.appendFixed<0>(m_file.descent() * scale) << "/CapHeight ";
    about.appendFixed<0>(m_file.ascent() * scale) << "/StemV 80/FontFile2 ";
    about.appendReference(m_fontFile) << ">>";
    document.endObject();

    const QByteArray file = m_file.subset(m_glyphsUsed);
    const std::string length = "/Length1 " + std::to_string(file.size());
    document.writeStream(m_fontFile, length,
                         std::string_view(file.constData(), static_cast<std::size_t>(file.size())));
    const QByteArray map = toUnicode();
    document.writeStream(m_toUnicode, {},
                         std::string_view(map.constData(), static_cast<std::size_t>(map.size())));
}

} // namespace vetrana::pdf
