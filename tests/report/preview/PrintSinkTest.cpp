#include "report/preview/PrintSink.h"

#include "tests/support/TempDir.h"

#include <QPrinter>
#include <QProcess>

#include <gtest/gtest.h>

namespace vetrana {
namespace {

Page numberedPage(int number)
{
    Page page{QSizeF(210, 297), {}};
    page.ops.push_back(TextOp{QStringLiteral("Oldal%1").arg(number),
                              FontSpec{QStringLiteral("Arial"), 12, false}, Qt::black,
                              QPointF(20, 20), TextOp::Align::Left});
    return page;
}

struct SinkCase
{
    const char *name;
    int copies;
    bool collate;
    QString range;
    QStringList expected;
};

// The case's name, not its bytes, in the test's name.
void PrintTo(const SinkCase &c, std::ostream *out)
{
    *out << c.name;
}

class PrintSinkOnAPrinterWithoutCopies : public testing::TestWithParam<SinkCase>
{
};

TEST_P(PrintSinkOnAPrinterWithoutCopies, SendsThePagesInRangeAndRepeatsTheCopies)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "pdftotext, which reads the printed PDF back, is a Linux program; the "
                    "Linux run checks this";
#endif
    const test::TempDir dir;
    const QString path = dir.file(QStringLiteral("job.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    ASSERT_FALSE(printer.supportsMultipleCopies());

    PrinterSettings settings;
    settings.copies = GetParam().copies;
    settings.collate = GetParam().collate;
    settings.pages = QPageRanges::fromString(GetParam().range);
    settings.applyTo(printer);
    PrintSink sink(printer, settings);
    for (int number = 1; number <= 4; ++number)
        sink.addPage(numberedPage(number));
    const bool sent = sink.finish();

    EXPECT_EQ(sent, !GetParam().expected.isEmpty());
    if (GetParam().expected.isEmpty()) {
        EXPECT_FALSE(QFile::exists(path)) << "a job with no pages was started";
        return;
    }
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished());
    QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    QStringList pages;
    for (const QString &page : text.split(QLatin1Char('\f'), Qt::SkipEmptyParts))
        if (!page.trimmed().isEmpty())
            pages << page.trimmed();
    EXPECT_EQ(pages, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrintSinkOnAPrinterWithoutCopies,
    testing::Values(
        SinkCase{"AllOnce", 1, true, QString(), {"Oldal1", "Oldal2", "Oldal3", "Oldal4"}},
        SinkCase{"RangeTwoToThree", 1, true, "2-3", {"Oldal2", "Oldal3"}},
        SinkCase{"TwoRanges", 1, false, "1,4", {"Oldal1", "Oldal4"}},
        SinkCase{"CollatedCopies", 2, true, "2-3", {"Oldal2", "Oldal3", "Oldal2", "Oldal3"}},
        SinkCase{"UncollatedCopies", 2, false, "2-3", {"Oldal2", "Oldal2", "Oldal3", "Oldal3"}},
        SinkCase{"RangeBeyondTheLastPage", 1, true, "7-9", {}}),
    [](const testing::TestParamInfo<SinkCase> &info) { return info.param.name; });

} // namespace
} // namespace vetrana
