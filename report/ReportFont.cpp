#include "report/ReportFont.h"

namespace vetrana {

QFont reportFont(const FontSpec &spec)
{
    QFont font(spec.family);
    font.setPointSizeF(spec.pointSize);
    font.setBold(spec.bold);
    return font;
}

} // namespace vetrana
