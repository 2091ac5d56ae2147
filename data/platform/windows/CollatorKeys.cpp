#include "data/platform/CollatorKeys.h"

namespace vetrana {

bool collatorSortKeysOrderAsCompare()
{
    return false;
}

} // namespace vetrana
