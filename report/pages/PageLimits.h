#pragma once

#include "report/pages/Page.h"

#include <QSizeF>
#include <QString>

#include <vector>

namespace vetrana {

// What one page of our report can hold, read off the report template in both orientations:
// its sheets, the fonts of its items, the longest line one item can show and the most drawing
// operations that fit on a page. Saved pages beyond these were not made by us, and showing them
// could cost more than any page we produce.
struct PageLimits
{
    std::vector<QSizeF> sheetsMm;
    std::vector<FontSpec> fonts;
    // Characters as the user sees them (a letter with its accents is one).
    qsizetype maxTextCharacters = 0;
    std::size_t maxOpsPerPage = 0;
    // The thickest frame line.
    double maxLineThicknessMm = 0;
    // What the texts of one page may hold together, in UTF-16 units, and how much of it may
    // need the shaper (marks, other scripts). Painting takes about 0.15 us a plain unit and up
    // to 1.5 us a shaped one here, so a page within both paints in well under 100 ms; a full
    // page of our report holds some 10,000 units.
    qsizetype maxTextUnitsPerPage = 65536;
    qsizetype maxShapedUnitsPerPage = 16384;
    // Distinct colours in a whole file: the report draws in three, and each new colour is looked
    // up among those already seen.
    std::size_t maxColors = 256;

    // The limits for the default locale's number, date and time texts.
    static PageLimits ofReport();

    bool allowsSheet(const QSizeF &sheetMm) const;
    bool allowsFont(const FontSpec &font) const;
    // Within the text length in characters, and in UTF-16 units no longer than that many
    // characters of stream-safe text (each at most 31 code points) can be.
    bool allowsText(const QString &text) const;
    // The most UTF-8 bytes a text within the limit can take.
    qsizetype maxTextBytes() const;
    // Whether the painter shapes this text rather than placing its glyphs one by one.
    static bool needsShaping(const QString &text);
};

} // namespace vetrana
