#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace vetrana {

// The SQLSTATE code of a server's ErrorResponse message at the start of bytes read from the
// wire (its "C" field); empty when the bytes do not start with one or it holds none so far.
QByteArray sqlStateOfErrorResponse(QByteArrayView bytes);

} // namespace vetrana
