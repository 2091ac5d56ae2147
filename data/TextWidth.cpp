#include "data/TextWidth.h"

#include <QTextBoundaryFinder>

namespace vetrana {

QString truncatedToWidth(const QString &text, int width)
{
    if (text.size() <= width)
        return text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    int kept = 0;
    qsizetype end = 0;
    while (kept < width) {
        const qsizetype next = graphemes.toNextBoundary();
        if (next < 0)
            return text;
        end = next;
        ++kept;
    }
    return end >= text.size() ? text : text.left(end);
}

} // namespace vetrana
