#include "data/platform/SystemErrorText.h"

#include <cstring>

namespace vetrana {

QString systemErrorText(int error)
{
    char buffer[256] = {};
    // GNU's strerror_r: the text is in the buffer or a static string it returns.
    return QString::fromLocal8Bit(strerror_r(error, buffer, sizeof buffer));
}

} // namespace vetrana
