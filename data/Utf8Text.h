#pragma once

#include <QByteArrayView>

namespace vetrana {

// Whether these bytes are UTF-8 that decoding and encoding again gives back unchanged: valid
// UTF-8 (no overlong forms, no surrogates, nothing beyond U+10FFFF) that does not begin with a
// byte order mark, which decoding drops. Such bytes may go where their text's UTF-8 would.
bool isUnchangedUtf8(QByteArrayView bytes);

} // namespace vetrana
