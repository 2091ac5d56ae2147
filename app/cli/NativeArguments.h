#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vetrana {

// Command-line arguments whose bytes need not be UTF-8: a name written in another encoding
// must name the same file. Each byte that is not part of valid UTF-8 is kept in the text as
// one of the lone surrogates U+DC80 to U+DCFF, as Python's "surrogateescape" does, and turned
// back into that byte for the file system.
QStringList nativeArguments(int argc, char **argv);
// The file system's bytes of such a text.
QByteArray nativeName(const QString &text);
// Whether the text holds such a byte, so Qt's own file functions would name another file.
bool holdsForeignBytes(const QString &text);

} // namespace vetrana
