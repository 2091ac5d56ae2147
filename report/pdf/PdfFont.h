#pragma once

#include "report/pdf/TrueTypeFont.h"

#include <QByteArray>
#include <QRawFont>

#include <array>
#include <cstdint>
#include <vector>

namespace vetrana::pdf {

class PdfDocument;

// One TrueType face embedded as a composite font (Type0 over CIDFontType2, Identity-H): text
// is shown as 2-byte glyph ids, the widths come from the font's own advances, and a ToUnicode
// map gives readers the characters back. Only the glyphs used are embedded.
class PdfFont
{
public:
    // A glyph of a character, with its advance in thousandths of the font size as the PDF
    // states it.
    struct Glyph
    {
        std::uint16_t id = 0;
        double width = 0;
    };

    // The largest character whose glyph is kept at hand (plain text stays below it).
    static constexpr char16_t cachedEnd = 0x180;

    // Fonts that cannot be embedded get no object (see canEmbed()).
    PdfFont(const QRawFont &font, PdfDocument &document, int resourceIndex);

    bool canEmbed() const { return m_file.isValid(); }
    int objectNumber() const { return m_objectNumber; }
    int resourceIndex() const { return m_resourceIndex; }

    // The glyph of a character below cachedEnd (id 0 when the font has none); using it
    // puts it in the subset with the character as its text.
    const Glyph &glyphFor(char16_t c) const { return m_cached[c]; }
    void useCharacter(char16_t c) { m_charactersUsed[c] = true; }
    // A glyph placed by the shaper, whose text the page gives by other means.
    void useGlyph(std::uint32_t glyph);
    double width(std::uint32_t glyph) const;

    void write(PdfDocument &document) const;

private:
    QByteArray baseFontName(const std::vector<bool> &used) const;
    std::vector<char16_t> textOfGlyphs() const;
    std::vector<bool> glyphsUsed() const;
    QByteArray widths(const std::vector<bool> &used) const;
    static QByteArray toUnicode(const std::vector<char16_t> &text);

    QRawFont m_font;
    TrueTypeFont m_file;
    int m_objectNumber = 0;
    int m_resourceIndex;
    std::array<Glyph, cachedEnd> m_cached;
    std::array<bool, cachedEnd> m_charactersUsed{};
    std::vector<bool> m_glyphsUsed;
};

} // namespace vetrana::pdf
