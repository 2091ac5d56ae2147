#pragma once

#include <QJsonObject>
#include <QString>

namespace vetrana::test {

// A workbook's sheet (the first, or the one named) as an independent reader (Debian's
// openpyxl) sees it: "cells" by reference ({"number", "value", "format"}), "widths" by column
// letter, "margins" in inches, "paper", "orientation", "freeze" (the top-left cell of the
// scrolling part, null when nothing is frozen) and the workbook's "sheets" by name. Throws
// std::runtime_error with the reader's complaint when it rejects the file.
QJsonObject readWithSpreadsheetReader(const QString &path, const QString &sheet = {});

} // namespace vetrana::test
