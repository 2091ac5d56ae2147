#pragma once

#include "report/pdf/PdfFace.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <vector>

namespace vetrana::pdf {

class PdfDocument;

// A font resource of an embedded face: a composite font (Type0 over CIDFontType2, Identity-H)
// that shows 2-byte glyph ids, with the widths it states. A resource for plain text states the
// layout's own advances at its size, so that a text's glyphs follow one another as the layout
// put them and only kerning needs adjustments; a resource for shaped text states the face's
// advances, its glyphs being placed one by one.
class PdfFont
{
public:
    using Advances = std::array<double, PdfFace::cachedEnd>;

    // A glyph of a character, with its advance in thousandths of the font size as this
    // resource states it.
    struct Glyph
    {
        std::uint16_t id = 0;
        double width = 0;
    };

    // The face's own advances.
    PdfFont(PdfFace &face, PdfDocument &document, int resourceIndex);
    // The advances given for each character, in thousandths of the font size.
    PdfFont(PdfFace &face, const Advances &advances, PdfDocument &document, int resourceIndex);

    PdfFace &face() const { return m_face; }
    bool canEmbed() const { return m_face.canEmbed(); }
    int objectNumber() const { return m_objectNumber; }
    int resourceIndex() const { return m_resourceIndex; }

    // The glyph of a character below PdfFace::cachedEnd (id 0 when the face has none).
    const Glyph &glyphFor(char16_t c) const { return m_glyphs[c]; }
    void useCharacter(char16_t c) { m_charactersUsed[c] = true; }
    // A glyph placed by the shaper, standing for `text`.
    void useGlyph(std::uint32_t glyph, const QString &text);
    // Hands the characters shown to the face, before the faces are written.
    void passCharactersToFace() const { m_face.useCharacters(m_charactersUsed); }
    // Written after its face, whose name and objects it refers to.
    void write(PdfDocument &document) const;

private:
    QByteArray widths() const;

    PdfFace &m_face;
    int m_objectNumber = 0;
    int m_resourceIndex;
    std::array<Glyph, PdfFace::cachedEnd> m_glyphs;
    std::array<bool, PdfFace::cachedEnd> m_charactersUsed{};
    std::vector<std::uint32_t> m_shapedGlyphs;
};

} // namespace vetrana::pdf
