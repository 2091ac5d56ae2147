#pragma once

#include <QByteArray>
#include <QRectF>

#include <cstdint>
#include <vector>

class QRawFont;

namespace vetrana {
class Error;
}

namespace vetrana::pdf {

// A TrueType font's tables as a PDF embeds them: the metrics its font dictionaries state, and
// a subset that keeps every glyph id (so text needs no renumbering) but only the outlines and
// metrics of the glyphs used and of the components they are built of.
class TrueTypeFont
{
public:
    // Throws an Error for a TrueType font whose tables contradict one another (a damaged
    // file): what it would embed could not be trusted, nor read without going out of bounds.
    explicit TrueTypeFont(const QRawFont &font);

    // False for fonts without TrueType outlines (CFF, Type 1).
    bool isValid() const { return m_valid; }
    int glyphCount() const { return m_glyphCount; }
    int unitsPerEm() const { return m_unitsPerEm; }
    // In font units.
    int advance(std::uint16_t glyph) const;
    QRectF boundingBox() const { return m_boundingBox; }
    int ascent() const { return m_ascent; }
    int descent() const { return m_descent; }
    // The PostScript name from the font's name table; empty when the table has none.
    QByteArray postScriptName() const { return m_postScriptName; }

    // A font file holding the glyphs marked in `used` (indexed by glyph id; .notdef is kept).
    QByteArray subset(const std::vector<bool> &used) const;

private:
    struct Table
    {
        std::uint32_t tag;
        QByteArray data;
    };

    static Error damaged(const QRawFont &font, const char *table);
    const char *read(const QRawFont &font, const QByteArray &glyf, const QByteArray &loca);
    bool outlinesInOrder() const;
    static QByteArray postScriptNameIn(const QByteArray &names);
    std::uint32_t glyphOffset(int glyph) const;
    std::vector<bool> withComponents(const std::vector<bool> &used) const;
    QByteArray subsetGlyphs(const std::vector<bool> &kept, QByteArray &loca) const;
    QByteArray subsetMetrics(const std::vector<bool> &kept) const;

    bool m_valid = false;
    int m_glyphCount = 0;
    int m_unitsPerEm = 1000;
    int m_ascent = 0;
    int m_descent = 0;
    QRectF m_boundingBox;
    QByteArray m_postScriptName;
    bool m_longOffsets = false;
    QByteArray m_glyf;
    QByteArray m_loca;
    QByteArray m_hmtx;
    int m_longMetrics = 0;
    // The tables copied as they are (head is rewritten for the subset's offsets), but for the
    // outlines and metrics.
    std::vector<Table> m_kept;
};

} // namespace vetrana::pdf
