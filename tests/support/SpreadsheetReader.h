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

// A breakdown sheet's totals as LibreOffice Calc computes them, run headless under
// hu_HU.UTF-8 (tests/support/calc_sums.py): "checks" [{"row", "column", "sum", "total",
// "sumExact", "totalExact"}], a SUM over each group's item rows beside its total row's cell,
// as Calc shows them; "shown", the sheet's rows as Calc shows them. Throws std::runtime_error
// when a step fails.
QJsonObject sumWithCalc(const QString &path, const QString &sheet);

} // namespace vetrana::test
