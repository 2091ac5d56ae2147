#pragma once

namespace vetrana {

// Whether the collator's sort keys order texts exactly as the collator compares them. ICU's
// do, as ICU promises; Windows' are not relied on: under Wine they order some texts with
// digits or Hungarian double letters apart from the comparison.
bool collatorSortKeysOrderAsCompare();

} // namespace vetrana
