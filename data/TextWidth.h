#pragma once

#include <QString>

namespace vetrana {

// The text cut to at most `width` characters as the user sees them (grapheme clusters:
// a letter with its combining accents, a surrogate pair), never inside one.
QString truncatedToWidth(const QString &text, int width);

} // namespace vetrana
