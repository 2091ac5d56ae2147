#include "data/platform/SystemErrorText.h"

namespace vetrana {

QString systemErrorText(int error)
{
    // FormatMessage's text, in the language of the user's Windows.
    return qt_error_string(error);
}

} // namespace vetrana
