#include "data/platform/CollatorKeys.h"

namespace vetrana {

bool collatorSortKeysOrderAsCompare()
{
    return true;
}

} // namespace vetrana
