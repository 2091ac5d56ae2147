/*
 * Turns report values into worksheet cells: texts are rewritten unit by unit into UTF-8 that a
 * workbook can hold, and numbers that can't be shown become blank cells.
 */
#include "report/output/WorkbookCells.h"

#include <cmath>

namespace vetrana {

namespace {

bool isHexDigit(QChar c)
{
    return c.isDigit() || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// "_x" with four hex digits and "_": what readers take for an escaped character.
bool startsAnEscape(QStringView text, qsizetype at)
{
    // The pattern takes seven units, so this first test keeps the indexes up to at + 6 inside the
    // text.
    if (at + 7 > text.size() || text[at] != u'_' || (text[at + 1] != u'x' && text[at + 1] != u'X')
        || text[at + 6] != u'_')
        return false;
    for (qsizetype i = at + 2; i < at + 6; ++i)
        if (!isHexDigit(text[i]))
            return false;
    return true;
}

} // namespace

QByteArray workbookText(QStringView text)
{
    QString cell;
    cell.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Whole pairs are taken before the surrogate test below, which would otherwise replace
        // both halves.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            cell += text.sliced(i, 2);
            ++i;
        } else if (c.isSurrogate() || c.unicode() >= 0xFFFE) {
            cell += QChar(QChar::ReplacementCharacter);
        } else if (c == u'_' && startsAnEscape(text, i)) {
            // Only the underscore is replaced and the rest is copied on: "_x0001_" becomes
            // "_x005F_x0001_".
            cell += QStringLiteral("_x005F_");
        } else {
            cell += c;
        }
    }
    return cell.toUtf8();
}

lxw_error writeTextCell(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t column, const QString &text,
                        lxw_format *format)
{
    return worksheet_write_string(sheet, row, column, workbookText(text).constData(), format);
}

lxw_error writeNumberCell(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t column,
                          std::optional<double> value, lxw_format *format)
{
    if (value && std::isfinite(*value))
        return worksheet_write_number(sheet, row, column, *value, format);
    // Without a format nothing is written, and that still counts as success.
    if (format)
        return worksheet_write_blank(sheet, row, column, format);
    return LXW_NO_ERROR;
}

} // namespace vetrana
