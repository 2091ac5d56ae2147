#include "report/output/XlsxExport.h"

#include "data/Error.h"
#include "data/scratch/ScratchFiles.h"
#include "report/output/SaveFileCommit.h"
#include "report/output/WorkbookCells.h"
#include "report/summary/CNumericLocale.h"
#include "report/summary/RowSource.h"
#include "report/summary/SummaryQuery.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSaveFile>

#include <cerrno>
#include <memory>
#include <optional>

namespace vetrana {

namespace {

constexpr lxw_col_t nameColumn = 0;
constexpr lxw_col_t unitColumn = 1;
constexpr lxw_col_t quantityColumn = 2;
constexpr lxw_col_t valueColumn = 3;
constexpr lxw_color_t bandGrey = 0xE4E4E4;
// Excel writes the reader's own group separator in place of the comma.
constexpr const char *wholeNumberFormat = "#,##0";

Error xlsxError(const QString &path, const QString &reason)
{
    return Error(QStringLiteral("A munkafüzet nem menthető ide: %1 (%2)")
                     .arg(QDir::toNativeSeparators(path), reason));
}

struct WorkbookCloser
{
    void operator()(lxw_workbook *workbook) const noexcept { workbook_close(workbook); }
};
using WorkbookPtr = std::unique_ptr<lxw_workbook, WorkbookCloser>;

struct SheetFormats
{
    lxw_format *title;
    lxw_format *subtitle;
    lxw_format *header;
    lxw_format *headerNumber;
    lxw_format *number;
    lxw_format *band;
    lxw_format *bandCaption;
    lxw_format *bandNumber;
    lxw_format *bandTotalLabel;
};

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

// Lays the summary out on one worksheet, row by row from the top.
class SummarySheet
{
public:
    SummarySheet(lxw_workbook *workbook, const QString &path)
        : m_sheet(workbook_add_worksheet(workbook, "Vetrana"))
        , m_formats(addFormats(workbook))
        , m_path(path)
    {
        if (!m_sheet)
            throw xlsxError(m_path,
                            QString::fromUtf8(lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED)));
        setUpPage();
    }

    void writeTitle(QDate settlementDate)
    {
        mergedLine(QStringLiteral("Vetrana"), m_formats.title);
        mergedLine(QStringLiteral("Elszámolás dátum: ")
                       + QLocale().toString(settlementDate, QLocale::ShortFormat),
                   m_formats.subtitle);
        ++m_row;
    }

    void writeColumnHeader()
    {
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
        fillBand();
        text(nameColumn, caption, m_formats.bandCaption);
        ++m_row;
    }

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
        fillBand();
        number(valueColumn, value, m_formats.bandNumber);
        ++m_row;
    }

    void writeGrandTotal(double value)
    {
        fillBand();
        text(quantityColumn, QStringLiteral("Végösszesen:"), m_formats.bandTotalLabel);
        number(valueColumn, value, m_formats.bandNumber);
        ++m_row;
    }

private:
    void setUpPage()
    {
        constexpr uint8_t a4Paper = 9;
        worksheet_set_paper(m_sheet, a4Paper);
        worksheet_set_portrait(m_sheet);
        worksheet_fit_to_pages(m_sheet, 1, 0);
        check(worksheet_set_column(m_sheet, nameColumn, nameColumn, 70, nullptr));
        check(worksheet_set_column(m_sheet, unitColumn, unitColumn, 8, nullptr));
        check(worksheet_set_column(m_sheet, quantityColumn, quantityColumn, 16, nullptr));
        check(worksheet_set_column(m_sheet, valueColumn, valueColumn, 18, nullptr));
    }

    void mergedLine(const QString &line, lxw_format *format)
    {
        check(worksheet_merge_range(m_sheet, m_row, nameColumn, m_row, valueColumn,
                                    workbookText(line).constData(), format));
        ++m_row;
    }

    void fillBand()
    {
        for (lxw_col_t column = nameColumn; column <= valueColumn; ++column)
            check(worksheet_write_blank(m_sheet, m_row, column, m_formats.band));
    }

    void text(lxw_col_t column, const QString &value, lxw_format *format)
    {
        check(writeTextCell(m_sheet, m_row, column, value, format));
    }

    void number(lxw_col_t column, std::optional<double> value, lxw_format *format)
    {
        check(writeNumberCell(m_sheet, m_row, column, value, format));
    }

    void check(lxw_error result) const
    {
        if (result != LXW_NO_ERROR)
            throw xlsxError(m_path, QString::fromUtf8(lxw_strerror(result)));
    }

    lxw_worksheet *m_sheet;
    SheetFormats m_formats;
    QString m_path;
    lxw_row_t m_row = 0;
    lxw_row_t m_headerRow = 0;
};

// Groups follow the ownership mark; each group's subtotal and the grand total add the unrounded
// values, a missing one counting as zero. An infinite value or one that is not a number leaves
// its totals empty, as the report prints them.
void writeRows(RowSource &rows, SummarySheet &sheet)
{
    double grandTotal = 0;
    double subtotal = 0;
    rows.first();
    while (!rows.eof()) {
        const int ownership = rows.intValue(QStringLiteral("sajat"));
        sheet.writeGroupCaption(rows.displayText(QStringLiteral("sajat_text")));
        while (!rows.eof() && rows.intValue(QStringLiteral("sajat")) == ownership) {
            const std::optional<double> value = rows.floatValue(QStringLiteral("keszlet_ertek"));
            sheet.writeDetail(
                fullNameWithoutTrailingBlanks(rows.displayText(QStringLiteral("nev_teljes"))),
                rows.displayText(QStringLiteral("mee")), rows.floatValue(QStringLiteral("keszlet")),
                value);
            subtotal += value.value_or(0);
            grandTotal += value.value_or(0);
            rows.next();
        }
        sheet.writeSubtotal(subtotal);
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
    if (file.error() != QFileDevice::NoError)
        throw xlsxError(fileName, file.errorString());
    return bytes;
}

// The library writes only to a named file, so the workbook is made in the scratch folder first
// and then saved at its place in one step.
void saveInPlace(const QByteArray &bytes, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw xlsxError(path, file.errorString());
    QString reason;
    if (!writeWhole(file, bytes.constData(), bytes.size()))
        reason = cancelWithReason(file);
    if (!reason.isEmpty() || !commitWholeFile(file, reason))
        throw xlsxError(path, reason);
}

// The workbook's file in the scratch folder, removed however the export ends.
class ScratchWorkbook
{
public:
    explicit ScratchWorkbook(const QString &scratchFolder)
        : m_path(QDir(scratchFolder).filePath(workbookScratchFileName()))
    {
        QFile::remove(m_path);
    }
    ~ScratchWorkbook() { QFile::remove(m_path); }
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
    if (error != 0)
        return qt_error_string(error);
    return QString::fromUtf8(lxw_strerror(result));
}

} // namespace

void writeXlsx(RowSource &rows, QDate settlementDate, const QString &path,
               const QString &scratchFolder)
{
    // The library writes numbers, column widths and margins into the XML with printf, which
    // would put the user's decimal comma there; the file format wants a point.
    const CNumericLocale pointBeforeDecimals;
    const ScratchWorkbook scratch(scratchFolder);
    const QByteArray scratchName = QFile::encodeName(scratch.path());
    QByteArray tmpdir = QFile::encodeName(scratchFolder);
    lxw_workbook_options options{};
    options.tmpdir = tmpdir.data();
    errno = 0;
    WorkbookPtr workbook(workbook_new_opt(scratchName.constData(), &options));
    if (!workbook)
        throw xlsxError(scratch.path(), libraryReason(LXW_ERROR_MEMORY_MALLOC_FAILED, errno));

    SummarySheet sheet(workbook.get(), path);
    sheet.writeTitle(settlementDate);
    sheet.writeColumnHeader();
    writeRows(rows, sheet);

    errno = 0;
    if (const lxw_error closed = workbook_close(workbook.release()); closed != LXW_NO_ERROR)
        throw xlsxError(scratch.path(), libraryReason(closed, errno));
    saveInPlace(readAll(scratch.path()), path);
}

} // namespace vetrana
