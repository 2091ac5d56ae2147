#pragma once

#include "report/MemoryRowSource.h"

namespace vetrana::bench {

// Summary rows like a real month's: two ownership groups, names of a few words, values with
// fractions.
MemoryRowSource summaryRows(int count);

} // namespace vetrana::bench
