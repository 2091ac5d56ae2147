#pragma once

#include <QByteArray>
#include <QString>

namespace vetrana {

struct DatabaseBreakdown;

// The breakdown as a Hungarian spreadsheet reads a CSV file: UTF-8 with a byte order mark,
// fields separated by semicolons, lines ending CR LF; the header line first, then a line per
// breakdown line. Numbers are unrounded, with a decimal comma and no group separator; an
// amount that is missing (or no finite number) is an empty field. A field holding a
// semicolon, a quote or a line break is quoted, its quotes doubled. A text that a spreadsheet
// would take for a formula (starting with "=", "+", "-", "@", a tab or a carriage return) has
// an apostrophe put before it, so that opening the file never runs what a database holds.
QByteArray breakdownCsv(const DatabaseBreakdown &breakdown);

// Writes it to path, which is replaced only once the whole file is written; a failure throws
// vetrana::Error and leaves whatever stood at path untouched.
void writeBreakdownCsv(const DatabaseBreakdown &breakdown, const QString &path);

} // namespace vetrana
