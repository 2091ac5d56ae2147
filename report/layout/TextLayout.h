#pragma once

#include "report/layout/TextMeasurer.h"
#include "report/pages/Page.h"

#include <QSizeF>
#include <QStringList>

namespace vetrana {

struct BoxText
{
    // The lines that fit the box, from its top edge down.
    QStringList lines;
    // The box's width, widened to the text when the box sizes itself.
    double widthMm = 0;
    // How far apart the lines are.
    double lineHeightMm = 0;
};

// Fits a text into an item's box: lines split at carriage returns (line feeds dropped), each
// filled word by word, a word wider than the box cut to the characters that fit; an auto-size
// box keeps each line whole and widens to it; lines are kept while they fit the box height
// plus 0.1 mm.
BoxText layOutBoxText(const QString &text, const QSizeF &boxMm, bool autoSize, const FontSpec &font,
                      const TextMeasurer &measurer);
// The same into laidOut, whose list of lines keeps its room for the next text.
void layOutBoxText(const QString &text, const QSizeF &boxMm, bool autoSize, const FontSpec &font,
                   const TextMeasurer &measurer, BoxText &laidOut);

} // namespace vetrana
