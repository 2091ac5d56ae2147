#pragma once

#include "report/pages/Page.h"

#include <QFont>

namespace vetrana {

// The Qt font of a report font, matched by family, size and style, with the outlines' own
// metrics: a layout at any resolution is the font's design scaled, never a device's hinting.
// Arial is the font shipped in the program's folder "fonts", when there is one.
QFont reportFont(const FontSpec &face);

} // namespace vetrana
