#include "report/ReportFont.h"

namespace vetrana {

QFont reportFont(const FontSpec &face)
{
    QFont font(face.family);
    font.setPointSizeF(face.pointSize);
    font.setBold(face.bold);
    return font;
}

} // namespace vetrana
