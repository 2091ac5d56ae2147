#pragma once

#include "report/pdf/TrueTypeFont.h"

#include <QByteArray>
#include <QRawFont>

#include <array>
#include <cstdint>
#include <vector>

namespace vetrana::pdf {

class PdfDocument;

// One TrueType face as a PDF embeds it, shared by every font resource of the face: the subset
// of the glyphs used, its font descriptor, and the ToUnicode map that gives readers each
// glyph's character back.
class PdfFace
{
public:
    // The largest character whose glyph is kept at hand (plain text stays below it).
    static constexpr char16_t cachedEnd = 0x180;

    // Faces that cannot be embedded get no objects (see canEmbed()).
    PdfFace(const QRawFont &font, PdfDocument &document);

    bool canEmbed() const { return m_file.isValid(); }
    // The glyph of a character below cachedEnd, 0 when the face has none.
    std::uint16_t glyphFor(char16_t c) const { return m_glyphs[c]; }
    // The face's own advance of a glyph in thousandths of the font size, as a PDF states it.
    double width(std::uint32_t glyph) const;

    // A glyph shown for a character: embedded, and read back as that character.
    void useCharacters(const std::array<bool, cachedEnd> &used);
    // A glyph placed by the shaper, standing for `text`: read back as those characters unless
    // it is also shown for a character of its own.
    void useGlyph(std::uint32_t glyph, const QString &text);

    int descriptorObject() const { return m_descriptor; }
    int toUnicodeObject() const { return m_toUnicode; }
    // The subset's name; known once write() has run.
    const QByteArray &name() const { return m_name; }
    void write(PdfDocument &document);

private:
    QByteArray subsetName() const;
    QString textOf(std::size_t glyph) const;
    QByteArray toUnicode() const;

    QRawFont m_font;
    TrueTypeFont m_file;
    std::array<std::uint16_t, cachedEnd> m_glyphs{};
    std::vector<bool> m_glyphsUsed;
    std::vector<char16_t> m_textOfGlyphs;
    // The first text each glyph stood for in shaped text.
    std::vector<QString> m_shapedTextOfGlyphs;
    int m_descriptor = 0;
    int m_fontFile = 0;
    int m_toUnicode = 0;
    QByteArray m_name;
};

} // namespace vetrana::pdf
