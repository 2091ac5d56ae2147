#include "data/platform/HeadlessPlatform.h"

namespace vetrana {

const char *headlessPlatform()
{
    return "offscreen";
}

} // namespace vetrana
