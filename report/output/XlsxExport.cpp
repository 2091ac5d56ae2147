/*
 * Builds the workbook with libxlsxwriter as a scratch file, reads it back and saves those bytes at
 * the wanted path. Both sheets share one set of formats and a base that holds the current row:
 * each line is written at that row, then the row moves on, so the order of the calls is the order
 * on the sheet. Summary rows are read once, front to back, and grouped and added up on the way.
 * Any step that fails throws, and unwinding closes the workbook before its scratch file is
 * removed.
 */
#include "report/output/XlsxExport.h"

#include "data/Error.h"
#include "data/platform/SystemErrorText.h"
#include "data/scratch/ScratchFiles.h"
#include "report/output/SaveFileCommit.h"
#include "report/output/WorkbookCells.h"
#include "report/summary/CNumericLocale.h"
#include "report/summary/DatabaseBreakdown.h"
#include "report/summary/RowSource.h"
#include "report/summary/SummaryQuery.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <cerrno>
#include <memory>
#include <optional>

namespace vetrana {

namespace {

// Columns count from zero, as the library counts them; the summary's bands and merged lines run
// from the first of these to the last.
constexpr lxw_col_t nameColumn = 0;
constexpr lxw_col_t unitColumn = 1;
constexpr lxw_col_t quantityColumn = 2;
constexpr lxw_col_t valueColumn = 3;
constexpr lxw_color_t bandGrey = 0xE4E4E4;
constexpr uint8_t a4Paper = 9;
// Excel writes the reader's own group separator in place of the comma.
constexpr const char *wholeNumberFormat = "#,##0";

Error xlsxError(const QString &path, const QString &reason)
{
    return Error(QStringLiteral("A munkafüzet nem menthető ide: %1 (%2)")
                     .arg(QDir::toNativeSeparators(path), reason));
}

// Closes the workbook when an exception leaves the export early. The result is dropped, since an
// error is already on its way; the normal end releases the pointer and closes by hand to see the
// result.
struct WorkbookCloser
{
    void operator()(lxw_workbook *workbook) const noexcept { workbook_close(workbook); }
};
using WorkbookPtr = std::unique_ptr<lxw_workbook, WorkbookCloser>;

// The formats belong to the workbook and are freed when it is closed, so these pointers must not
// be used after that.
struct SheetFormats
{
    lxw_format *title;
    lxw_format *subtitle;
    lxw_format *header;
    lxw_format *headerNumber;
    lxw_format *headerWrapped;
    lxw_format *number;
    lxw_format *band;
    lxw_format *bandCaption;
    lxw_format *bandNumber;
    lxw_format *bandTotalLabel;
};

// Makes a new format on each call, so a caller can add bold or a number format to its own without
// changing the other bands.
lxw_format *bandFormat(lxw_workbook *workbook)
{
    lxw_format *format = workbook_add_format(workbook);
    format_set_bg_color(format, bandGrey);
    format_set_top(format, LXW_BORDER_THIN);
    format_set_bottom(format, LXW_BORDER_THIN);
    return format;
}

SheetFormats addFormats(lxw_workbook *workbook)
{
    SheetFormats f{};
    f.title = workbook_add_format(workbook);
    format_set_bold(f.title);
    format_set_font_size(f.title, 14);
    format_set_align(f.title, LXW_ALIGN_CENTER);
    f.subtitle = workbook_add_format(workbook);
    format_set_bold(f.subtitle);
    format_set_align(f.subtitle, LXW_ALIGN_CENTER);
    f.header = workbook_add_format(workbook);
    format_set_bottom(f.header, LXW_BORDER_THIN);
    f.headerNumber = workbook_add_format(workbook);
    format_set_bottom(f.headerNumber, LXW_BORDER_THIN);
    format_set_align(f.headerNumber, LXW_ALIGN_RIGHT);
    f.headerWrapped = workbook_add_format(workbook);
    format_set_bottom(f.headerWrapped, LXW_BORDER_THIN);
    format_set_align(f.headerWrapped, LXW_ALIGN_RIGHT);
    format_set_align(f.headerWrapped, LXW_ALIGN_VERTICAL_BOTTOM);
    format_set_text_wrap(f.headerWrapped);
    f.number = workbook_add_format(workbook);
    format_set_num_format(f.number, wholeNumberFormat);
    f.band = bandFormat(workbook);
    f.bandCaption = bandFormat(workbook);
    format_set_bold(f.bandCaption);
    f.bandNumber = bandFormat(workbook);
    format_set_num_format(f.bandNumber, wholeNumberFormat);
    f.bandTotalLabel = bandFormat(workbook);
    format_set_bold(f.bandTotalLabel);
    format_set_align(f.bandTotalLabel, LXW_ALIGN_RIGHT);
    return f;
}

// Writes cells of one worksheet, row by row from the top; its failures name the file.
class SheetWriter
{
protected:
    SheetWriter(lxw_workbook *workbook, const char *name, const SheetFormats &formats,
                const QString &path)
        : m_sheet(workbook_add_worksheet(workbook, name))
        , m_formats(formats)
        , m_path(path)
    {
        // A null sheet brings no error code with it, so one is chosen here for the message.
        if (!m_sheet)
            throw xlsxError(m_path,
                            QString::fromUtf8(lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED)));
    }

    // Writes blank cells from the first column through lastColumn, both included, so the grey runs
    // on where no value stands. It has to come before the row's texts and numbers: a later write
    // to the same cell replaces the blank, and the other way round the blank would wipe out the
    // value.
    void fillBand(lxw_col_t lastColumn)
    {
        for (lxw_col_t column = 0; column <= lastColumn; ++column)
            check(worksheet_write_blank(m_sheet, m_row, column, m_formats.band));
    }

    // Writes into the current row without moving it; the method that lays out the line steps m_row
    // when the line is complete. A null format means the workbook's default look.
    void text(lxw_col_t column, const QString &value, lxw_format *format)
    {
        check(writeTextCell(m_sheet, m_row, column, value, format));
    }

    void number(lxw_col_t column, std::optional<double> value, lxw_format *format)
    {
        check(writeNumberCell(m_sheet, m_row, column, value, format));
    }

    // Turns a library result into an exception, so the first failed cell ends the export instead
    // of leaving a gap in the sheet.
    void check(lxw_error result) const
    {
        if (result != LXW_NO_ERROR)
            throw xlsxError(m_path, QString::fromUtf8(lxw_strerror(result)));
    }

    lxw_worksheet *m_sheet;
    // A reference, not a copy: the SheetFormats in writeXlsx has to outlive both sheet writers.
    const SheetFormats &m_formats;
    QString m_path;
    // The row being written, counted from zero.
    lxw_row_t m_row = 0;
};

// Lays the summary out on the first worksheet.
class SummarySheet : SheetWriter
{
public:
    SummarySheet(lxw_workbook *workbook, const SheetFormats &formats, const QString &path)
        : SheetWriter(workbook, "Vetrana", formats, path)
    {
        setUpPage();
    }

    void writeTitle(QDate settlementDate)
    {
        mergedLine(QStringLiteral("Vetrana"), m_formats.title);
        mergedLine(QStringLiteral("Elszámolás dátum: ")
                       + QLocale().toString(settlementDate, QLocale::ShortFormat),
                   m_formats.subtitle);
        // Leaves one empty row: the title is in row 0, the date in row 1, so the column header
        // lands in row 3.
        ++m_row;
    }

    void writeColumnHeader()
    {
        // Remembered before m_row moves on, because the same row is given below as the one to
        // repeat at the top of each printed page.
        m_headerRow = m_row;
        text(nameColumn, QStringLiteral("Név"), m_formats.header);
        text(unitColumn, QStringLiteral("Mee"), m_formats.header);
        text(quantityColumn, QStringLiteral("Készlet"), m_formats.headerNumber);
        text(valueColumn, QStringLiteral("Készlet érték"), m_formats.headerNumber);
        ++m_row;
        check(worksheet_repeat_rows(m_sheet, m_headerRow, m_headerRow));
    }

    void writeGroupCaption(const QString &caption)
    {
        // The band first, then the caption over its first cell; the other three cells stay grey
        // and blank.
        fillBand(valueColumn);
        text(nameColumn, caption, m_formats.bandCaption);
        ++m_row;
    }

    // A missing quantity or value still gets a cell with the number format, only blank, so it is
    // told apart from a zero.
    void writeDetail(const QString &name, const QString &unit, std::optional<double> quantity,
                     std::optional<double> value)
    {
        text(nameColumn, name, nullptr);
        text(unitColumn, unit, nullptr);
        number(quantityColumn, quantity, m_formats.number);
        number(valueColumn, value, m_formats.number);
        ++m_row;
    }

    void writeSubtotal(double value)
    {
        fillBand(valueColumn);
        number(valueColumn, value, m_formats.bandNumber);
        ++m_row;
    }

    void writeGrandTotal(double value)
    {
        fillBand(valueColumn);
        // The label takes the quantity column, set to the right, so that it stands directly beside
        // the sum.
        text(quantityColumn, QStringLiteral("Végösszesen:"), m_formats.bandTotalLabel);
        number(valueColumn, value, m_formats.bandNumber);
        ++m_row;
    }

private:
    void setUpPage()
    {
        worksheet_set_paper(m_sheet, a4Paper);
        worksheet_set_portrait(m_sheet);
        // One page wide and, by the zero, as many pages tall as the rows need.
        worksheet_fit_to_pages(m_sheet, 1, 0);
        check(worksheet_set_column(m_sheet, nameColumn, nameColumn, 70, nullptr));
        check(worksheet_set_column(m_sheet, unitColumn, unitColumn, 8, nullptr));
        check(worksheet_set_column(m_sheet, quantityColumn, quantityColumn, 16, nullptr));
        check(worksheet_set_column(m_sheet, valueColumn, valueColumn, 18, nullptr));
    }

    void mergedLine(const QString &line, lxw_format *format)
    {
        // The merge call takes a plain C string and doesn't pass through writeTextCell, so the
        // text is prepared with workbookText here.
        check(worksheet_merge_range(m_sheet, m_row, nameColumn, m_row, valueColumn,
                                    workbookText(line).constData(), format));
        ++m_row;
    }

    lxw_row_t m_headerRow = 0;
};

// The second worksheet: the breakdown by database under one header row, which stays in view
// with the names beside it. Per database a quantity and a value column, then the report's.
class BreakdownSheet : SheetWriter
{
public:
    BreakdownSheet(lxw_workbook *workbook, const SheetFormats &formats, const QString &path)
        : SheetWriter(workbook, "Adatbázisonként", formats, path)
    {
    }

    void write(const DatabaseBreakdown &breakdown)
    {
        const QStringList header = breakdownHeader(breakdown);
        // The header decides how wide the sheet is. This must be known before setUpPage, which
        // sets the widths up to this column, and before writeLine, which fills its bands up to it.
        m_lastColumn = lxw_col_t(header.size() - 1);
        setUpPage();
        for (lxw_col_t column = 0; column <= m_lastColumn; ++column)
            text(column, header[column],
                 column < firstAmountColumn ? m_formats.header : m_formats.headerWrapped);
        ++m_row;
        for (const BreakdownLine &line : breakdown.lines)
            writeLine(line);
    }

private:
    // Name and unit come before the amounts; from here on the columns go in pairs of quantity and
    // value.
    static constexpr lxw_col_t firstAmountColumn = 2;

    void setUpPage()
    {
        worksheet_set_paper(m_sheet, a4Paper);
        worksheet_set_landscape(m_sheet);
        worksheet_fit_to_pages(m_sheet, 1, 0);
        check(worksheet_set_column(m_sheet, nameColumn, nameColumn, 70, nullptr));
        check(worksheet_set_column(m_sheet, unitColumn, unitColumn, 8, nullptr));
        check(worksheet_set_column(m_sheet, firstAmountColumn, m_lastColumn, 18, nullptr));
        // The databases' headings are long: three lines of the wrapped header.
        check(worksheet_set_row(m_sheet, 0, 45, nullptr));
        // Freezes the one row above and the one column left of cell (1, 1). This and the row
        // numbers 0 nearby hold because write() puts the header in the first row.
        worksheet_freeze_panes(m_sheet, 1, 1);
        check(worksheet_repeat_rows(m_sheet, 0, 0));
    }

    void writeLine(const BreakdownLine &line)
    {
        using Kind = BreakdownLine::Kind;
        // Whatever is not an item gets the grey band and the bold name: captions and total lines
        // alike.
        const bool band = line.kind != Kind::Item;
        if (band)
            fillBand(m_lastColumn);
        text(nameColumn, line.name, band ? m_formats.bandCaption : nullptr);
        // A caption line has no amounts; returning here leaves the rest of its band blank.
        if (line.kind == Kind::GroupCaption) {
            ++m_row;
            return;
        }
        if (!band)
            text(unitColumn, line.mee, nullptr);
        lxw_format *numberFormat = band ? m_formats.bandNumber : m_formats.number;
        lxw_col_t column = firstAmountColumn;
        // Two columns for each slot, then two for the total: with two slots they fill columns 2 to
        // 5 and the total takes 6 and 7. The slots must therefore match the header's pairs in
        // number and order, or amounts would stand under another heading.
        for (const BreakdownAmount &amount : line.slots) {
            number(column++, amount.quantity, numberFormat);
            number(column++, amount.value, numberFormat);
        }
        number(column++, line.total.quantity, numberFormat);
        number(column, line.total.value, numberFormat);
        ++m_row;
    }

    lxw_col_t m_lastColumn = 0;
};

// Groups follow the ownership mark; each group's subtotal and the grand total add the unrounded
// values, a missing one counting as zero. An infinite value or one that is not a number leaves
// its totals empty, as the report prints them.
void writeRows(RowSource &rows, SummarySheet &sheet)
{
    // With no rows at all, no group is written and the grand total line shows 0.
    double grandTotal = 0;
    double subtotal = 0;
    rows.first();
    while (!rows.eof()) {
        const int ownership = rows.intValue(QStringLiteral("sajat"));
        sheet.writeGroupCaption(rows.displayText(QStringLiteral("sajat_text")));
        // A group lasts while the mark stays the same, so the rows must arrive sorted by it; a
        // mark that came back later would open a second group with its own caption and subtotal.
        // The end is tested first, so no field is read past the last row.
        while (!rows.eof() && rows.intValue(QStringLiteral("sajat")) == ownership) {
            const std::optional<double> value = rows.floatValue(QStringLiteral("keszlet_ertek"));
            sheet.writeDetail(
                fullNameWithoutTrailingBlanks(rows.displayText(QStringLiteral("nev_teljes"))),
                rows.displayText(QStringLiteral("mee")), rows.floatValue(QStringLiteral("keszlet")),
                value);
            // Sums use the full values while cells show whole numbers: 100.4, a missing value and
            // 50.4 show as 100, blank and 50, but their subtotal 150.8 shows as 151.
            subtotal += value.value_or(0);
            grandTotal += value.value_or(0);
            rows.next();
        }
        sheet.writeSubtotal(subtotal);
        // Cleared for the next group; the grand total runs on.
        subtotal = 0;
    }
    sheet.writeGrandTotal(grandTotal);
}

QByteArray readAll(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw xlsxError(fileName, file.errorString());
    QByteArray bytes = file.readAll();
    // readAll() returns what it got even when reading broke off, so only the error state tells a
    // cut workbook from a whole one.
    if (file.error() != QFileDevice::NoError)
        throw xlsxError(fileName, file.errorString());
    return bytes;
}

// The library writes only to a named file, so the workbook is made in the scratch folder first
// and then saved at its place in one step.
void saveInPlace(const QByteArray &bytes, const QString &path)
{
    if (QString reason; !saveWholeFile(path, bytes, reason))
        throw xlsxError(path, reason);
}

// The workbook's file in the scratch folder, removed however the export ends.
class ScratchWorkbook
{
public:
    explicit ScratchWorkbook(const QString &scratchFolder)
        : m_path(QDir(scratchFolder).filePath(workbookScratchFileName()))
    {
        // A file left under this name by an earlier run is removed first; that there is none is
        // the usual case, so the result is not looked at.
        QFile::remove(m_path);
    }
    ~ScratchWorkbook() { QFile::remove(m_path); }
    // Not copyable, because the copy's destructor would remove the file while the other still
    // needs it.
    ScratchWorkbook(const ScratchWorkbook &) = delete;
    ScratchWorkbook &operator=(const ScratchWorkbook &) = delete;

    const QString &path() const { return m_path; }

private:
    QString m_path;
};

// The library says only which step failed; the system's reason is in errno, which its failed
// file call left there.
QString libraryReason(lxw_error result, int error)
{
    // Zero means the system reported nothing, and the library's own text for the step is used
    // instead.
    if (error != 0)
        return systemErrorText(error);
    return QString::fromUtf8(lxw_strerror(result));
}

} // namespace

void writeXlsx(RowSource &rows, QDate settlementDate, const QString &path,
               const QString &scratchFolder, const DatabaseBreakdown *breakdown)
{
    // The library writes numbers, column widths and margins into the XML with printf, which
    // would put the user's decimal comma there; the file format wants a point.
    const CNumericLocale pointBeforeDecimals;
    // Declared before the workbook, so it is destroyed after it: closing the workbook can still
    // write the file, and removing it earlier would leave that file behind.
    const ScratchWorkbook scratch(scratchFolder);
    const QByteArray scratchName = QFile::encodeName(scratch.path());
    // Named and not const because the options take a plain char pointer into it.
    QByteArray tmpdir = QFile::encodeName(scratchFolder);
    lxw_workbook_options options{};
    options.tmpdir = tmpdir.data();
    // Cleared so that a code from some earlier call isn't reported as the reason for this one.
    errno = 0;
    WorkbookPtr workbook(workbook_new_opt(scratchName.constData(), &options));
    if (!workbook)
        throw xlsxError(scratch.path(), libraryReason(LXW_ERROR_MEMORY_MALLOC_FAILED, errno));

    const SheetFormats formats = addFormats(workbook.get());
    SummarySheet sheet(workbook.get(), formats, path);
    sheet.writeTitle(settlementDate);
    sheet.writeColumnHeader();
    writeRows(rows, sheet);
    // The writer object ends with this statement, but the worksheet it filled belongs to the
    // workbook and stays.
    if (breakdown)
        BreakdownSheet(workbook.get(), formats, path).write(*breakdown);

    errno = 0;
    // workbook_close frees the workbook whether or not it succeeds, so the pointer is released
    // first; otherwise the deleter would close it a second time.
    if (const lxw_error closed = workbook_close(workbook.release()); closed != LXW_NO_ERROR)
        throw xlsxError(scratch.path(), libraryReason(closed, errno));
    // Reached only after a successful close, and the first step that touches the file at path.
    saveInPlace(readAll(scratch.path()), path);
}

} // namespace vetrana
