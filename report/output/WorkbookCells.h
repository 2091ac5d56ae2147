#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>
#include <xlsxwriter.h>

namespace vetrana {

// Cells as every sheet of our workbooks writes them.

// A text as a cell can hold it in XML 1.0: what XML forbids and the library does not escape
// itself (U+FFFE, U+FFFF, a surrogate without its pair) becomes U+FFFD, and a text that
// reads like the library's escape of a control character ("_x0001_") is escaped itself, so
// that readers show it as written. UTF-8.
QByteArray workbookText(QStringView text);

lxw_error writeTextCell(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t column, const QString &text,
                        lxw_format *format);

// A number, or a blank cell of the format when there is none or it is infinite or not a
// number, as the report prints such a value.
lxw_error writeNumberCell(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t column,
                          std::optional<double> value, lxw_format *format);

} // namespace vetrana
