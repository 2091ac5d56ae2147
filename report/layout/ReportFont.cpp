#include "report/layout/ReportFont.h"

namespace vetrana {

QFont reportFont(const FontSpec &face)
{
    QFont font(face.family);
    font.setPointSizeF(face.pointSize);
    font.setBold(face.bold);
    // Windows' hinted advances are whole pixels of the device; unhinted, every platform
    // measures the same widths (and Windows picks the DirectWrite engine for it).
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace vetrana
