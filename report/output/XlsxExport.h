#pragma once

#include <QDate>
#include <QString>

namespace vetrana {

struct DatabaseBreakdown;
class RowSource;

// Writes the summary rows, read from the first to the last, as an Excel workbook. Its first
// sheet: title, settlement date, column header, each ownership group with its caption, rows and
// value subtotal, and the grand total. With a breakdown, a second sheet "Adatbázisonként" holds
// it: a frozen header row and name column, a line per breakdown line. Quantities and values are
// numbers with a whole-number cell format.
// The workbook is built in scratchFolder, a folder of the run's own, as its file
// workbookScratchFileName(), which is removed again however the export ends. The file at path
// is replaced only once the whole workbook is written; a failure throws vetrana::Error naming
// the file that could not be written, with the system's reason, and leaves whatever stood at
// path untouched.
void writeXlsx(RowSource &rows, QDate settlementDate, const QString &path,
               const QString &scratchFolder, const DatabaseBreakdown *breakdown = nullptr);

} // namespace vetrana
