#include "report/PdfExport.h"

#include "data/Error.h"
#include "tests/support/ReportFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestClock.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace vetrana::test {
namespace {

constexpr double pointsPerMm = 72 / 25.4;

struct Word
{
    int page;
    QString text;
    QRectF boxMm;
};

// The words of a PDF with their boxes, as pdftotext reads them.
std::vector<Word> wordsOf(const QString &pdf)
{
    QProcess process;
    process.start("pdftotext", {"-bbox", pdf, "-"});
    EXPECT_TRUE(process.waitForFinished(60000));
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression pattern(
        "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
        "yMax=\"([\\d.]+)\">([^<]*)</word>");
    std::vector<Word> words;
    int page = 0;
    for (const auto &match : pattern.globalMatch(html)) {
        if (match.captured(0) == "<page ") {
            ++page;
            continue;
        }
        const QPointF topLeft(match.captured(1).toDouble(), match.captured(2).toDouble());
        const QPointF bottomRight(match.captured(3).toDouble(), match.captured(4).toDouble());
        words.push_back(
            {page, match.captured(5), QRectF(topLeft / pointsPerMm, bottomRight / pointsPerMm)});
    }
    return words;
}

// The words of a page with the text given, in reading order.
std::vector<const Word *> wordsNamed(const std::vector<Word> &words, int page, const QString &text)
{
    std::vector<const Word *> found;
    for (const Word &word : words) {
        if (word.page == page && word.text == text)
            found.push_back(&word);
    }
    return found;
}

const Word *findWord(const std::vector<Word> &words, int page, const QString &text)
{
    const auto found = wordsNamed(words, page, text);
    return found.empty() ? nullptr : found.front();
}

class PdfExportTest : public ::testing::Test
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    TestClock clock{QDateTime(QDate(2026, 1, 31), QTime(14, 5, 9))};
    TempDir dir;
};

TEST_F(PdfExportTest, PagesLandInThePdfWhereTheLayoutPutsThem)
{
    const PageStore pages(produce(stockRows(1, 60, "Rekesz", 1500)));
    const QString path = dir.file("report.pdf");
    exportPdf(pages, path);

    const auto words = wordsOf(path);
    struct Case
    {
        int page;
        QString text;
        // Which edge of the word is fixed by its alignment, and where it and the cell top lie.
        TextOp::Align align;
        double xMm;
        double topMm;
    };
    const Case cases[] = {
        {1, "Vetrana", TextOp::Align::Center, 10 + 189.97 / 2, 10 + 1.59},
        {1, "Név", TextOp::Align::Left, 10, 25.6},
        {1, "Saját", TextOp::Align::Left, 10, 33.2},
        {1, "Rekesz", TextOp::Align::Left, 10, 38.2},
        {1, "2026.", TextOp::Align::Left, 10, 282.5 + 0.53},
        {2, "Rekesz", TextOp::Align::Left, 10, 17.6},
        {2, "Végösszesen:", TextOp::Align::Right, 10 + 116.42 + 36.78, 85.2},
        {2, "2", TextOp::Align::Right, 10 + 160.87 + 28.84, 282.5 + 0.53},
    };
    constexpr double toleranceMm = 0.5;
    for (const Case &c : cases) {
        const Word *word = findWord(words, c.page, c.text);
        ASSERT_TRUE(word) << c.text.toStdString() << " on page " << c.page;
        const double x = c.align == TextOp::Align::Left ? word->boxMm.left()
            : c.align == TextOp::Align::Right           ? word->boxMm.right()
                                                        : word->boxMm.center().x();
        EXPECT_NEAR(x, c.xMm, toleranceMm) << c.text.toStdString();
        EXPECT_NEAR(word->boxMm.top(), c.topMm, toleranceMm) << c.text.toStdString();
    }
    // The subtotal, 60 x 1500, reads "90 000"; pdftotext splits it at the separator.
    const auto thousands = wordsNamed(words, 2, "000");
    ASSERT_EQ(thousands.size(), 2u);
    EXPECT_NEAR(thousands[0]->boxMm.right(), 10 + 154.78 + 34.40, toleranceMm);
    EXPECT_NEAR(thousands[0]->boxMm.top(), 77.6, toleranceMm);

    QProcess fonts;
    fonts.start("pdffonts", {path});
    ASSERT_TRUE(fonts.waitForFinished(60000));
    const QString listing = QString::fromUtf8(fonts.readAllStandardOutput());
    EXPECT_TRUE(listing.contains("LiberationSans")) << listing.toStdString();
    EXPECT_FALSE(listing.contains(QRegularExpression(" no  +(yes|no) +(yes|no) +\\d")))
        << "every font embedded:\n"
        << listing.toStdString();
}

TEST_F(PdfExportTest, LandscapePagesGetALandscapeSheet)
{
    const QString path = dir.file("landscape.pdf");
    exportPdf(PageStore(produce(stockRows(1, 3, "Rekesz"), Orientation::Landscape)), path);
    QProcess info;
    info.start("pdfinfo", {path});
    ASSERT_TRUE(info.waitForFinished(60000));
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(
        text.contains(QRegularExpression("Page size: +84[12](\\.\\d*)? x 595(\\.\\d*)? pts")))
        << text.toStdString();
    const auto words = wordsOf(path);
    const auto ones = wordsNamed(words, 1, "1");
    ASSERT_FALSE(ones.empty());
    const Word *pageNumber = ones.back();
    EXPECT_NEAR(pageNumber->boxMm.top(), 195.5 + 0.53, 0.5);
    EXPECT_NEAR(pageNumber->boxMm.right(), 10 + 160.87 + 28.84, 0.5);
}

TEST_F(PdfExportTest, UnwritableFileThrowsAndLeavesNothingBehind)
{
    const PageStore pages(produce({}));
    const QString intoMissingFolder = dir.file("missing/report.pdf");
    try {
        exportPdf(pages, intoMissingFolder);
        FAIL() << "no error";
    } catch (const Error &error) {
        EXPECT_TRUE(error.message().startsWith("A PDF-fájl nem írható: ")) << error.what();
        EXPECT_TRUE(error.message().contains(intoMissingFolder));
    }
    EXPECT_FALSE(QFile::exists(intoMissingFolder));
    EXPECT_THROW(exportPdf(pages, dir.path()), Error);
}

TEST_F(PdfExportTest, ReplacesAnExistingFileWhole)
{
    const QString path = dir.write("old.pdf", "not a pdf");
    exportPdf(PageStore(produce({})), path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.pdf"});
}

} // namespace
} // namespace vetrana::test
