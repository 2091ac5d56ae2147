#pragma once

#include "report/Page.h"

#include <QFont>

namespace vetrana {

// The Qt font of a report font, matched by family, size and style.
QFont reportFont(const FontSpec &face);

} // namespace vetrana
