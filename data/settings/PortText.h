#pragma once

#include <QString>

namespace vetrana {

// The integer value of a port setting: an optional sign, then decimal digits or hexadecimal
// digits after "$" or "0x", within the 32-bit range. Anything else, the empty text included,
// throws Error "'<text>' is not a valid integer value".
int portFromText(const QString &text);

} // namespace vetrana
