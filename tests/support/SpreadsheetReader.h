#pragma once

#include <QJsonObject>
#include <QString>

namespace vetrana::test {

// A workbook's first sheet as an independent reader (Debian's openpyxl) sees it:
// "cells" by reference ({"number", "value", "format"}), "widths" by column letter, "margins"
// in inches, "paper" and "orientation". Throws std::runtime_error with the reader's
// complaint when it rejects the file.
QJsonObject readWithSpreadsheetReader(const QString &path);

} // namespace vetrana::test
