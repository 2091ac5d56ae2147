#include "data/platform/HeadlessPlatform.h"

namespace vetrana {

const char *headlessPlatform()
{
    return "minimal:enable_fonts";
}

} // namespace vetrana
