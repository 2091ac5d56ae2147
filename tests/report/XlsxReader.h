#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace vetrana::test {

// One cell of a workbook as a spreadsheet program reads it.
struct XlsxCell
{
    // A cell with a number; false for a string cell and for a blank cell that only has a style.
    bool isNumber = false;
    // The text of a string cell, or the number as written in the file; empty for a blank cell.
    QString value;
    QString numberFormat;
    bool bold = false;
};

// The first worksheet of a workbook file, read back from its XML parts with unzip.
struct XlsxSheet
{
    QMap<QString, XlsxCell> cells; // by reference, e.g. "A1"
    QStringList mergedRanges;
    int lastRow = 0;

    // The cell at a reference, or an empty cell when there is none.
    XlsxCell cell(const QString &reference) const { return cells.value(reference); }
};

// Throws std::runtime_error when the file is no readable workbook.
XlsxSheet readXlsxSheet(const QString &path);

} // namespace vetrana::test
