#include "report/pdf/PdfExport.h"

#include "data/Error.h"
#include "report/layout/DeviceGeometry.h"
#include "report/layout/FontMetricsMeasurer.h"
#include "report/output/PagePainter.h"
#include "tests/support/ReportFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestClock.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace vetrana::test {
namespace {

// PDF lengths are in points, 72 to the inch of 25.4 mm; an A4 width of 595.28 points divided by
// this gives 210 mm.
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
    // The pattern matches either the start of a page element or a whole word, and matches come in
    // document order, so counting the page starts gives each word its page, from 1. Text is taken
    // as it stands in the markup, without turning entities back into characters.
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
    // The pointers lead into the vector passed in, so it has to outlive them and must not grow
    // while they are used.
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

struct ToolRun
{
    int exitCode;
    QString out;
    QString err;
};

// Returns whatever was printed, also when the program failed, so that each test can judge exit
// code and messages itself. A program that cannot be started fails the expectation here, but the
// test goes on.
ToolRun runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

const FontSpec plain10{"Arial", 10, false};

TextOp textAt(const QString &text, QPointF anchorMm, TextOp::Align align = TextOp::Align::Left)
{
    return TextOp{text, plain10, Qt::black, anchorMm, align};
}

// The default locale belongs to the whole process, so it is put back to C after each test. The
// fixed clock makes the date in the footers predictable.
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
    // Page 1 has room for 48 of the 60 rows, so page 2 holds the other 12 from 17.6 mm on: the
    // subtotal follows at 17.6 + 12 x 5 = 77.6, and after a spacer of 2.6 mm the total at 85.2.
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
    // A tenth of a row's 5 mm, so a word in a neighbouring row cannot pass.
    constexpr double toleranceMm = 0.5;
    for (const Case &c : cases) {
        const Word *word = findWord(words, c.page, c.text);
        ASSERT_TRUE(word) << c.text.toStdString() << " on page " << c.page;
        // Only the edge the alignment fixes can be stated in advance; the opposite one depends on
        // the width of the text.
        const double x = c.align == TextOp::Align::Left ? word->boxMm.left()
            : c.align == TextOp::Align::Right           ? word->boxMm.right()
                                                        : word->boxMm.center().x();
        EXPECT_NEAR(x, c.xMm, toleranceMm) << c.text.toStdString();
        EXPECT_NEAR(word->boxMm.top(), c.topMm, toleranceMm) << c.text.toStdString();
    }
    // The subtotal, 60 x 1500, reads "90 000"; pdftotext splits it at the separator.
    const auto thousands = wordsNamed(words, 2, "000");
    // The rows' own values read "1 500", so on page 2 only the subtotal and the grand total
    // contribute this word, the subtotal first.
    ASSERT_EQ(thousands.size(), 2u);
    EXPECT_NEAR(thousands[0]->boxMm.right(), 10 + 154.78 + 34.40, toleranceMm);
    EXPECT_NEAR(thousands[0]->boxMm.top(), 77.6, toleranceMm);

    QProcess fonts;
    fonts.start("pdffonts", {path});
    ASSERT_TRUE(fonts.waitForFinished(60000));
    const QString listing = QString::fromUtf8(fonts.readAllStandardOutput());
    // Regular and bold faces embedded under their own PostScript names, on every platform.
    EXPECT_TRUE(listing.contains(QRegularExpression("\\+LiberationSans +CID")))
        << listing.toStdString();
    EXPECT_TRUE(listing.contains(QRegularExpression("\\+LiberationSans-Bold +CID")))
        << listing.toStdString();
    // Three yes or no columns precede the object number, and the first of them says whether the
    // font is embedded, so a "no" with two more such columns after it is the failure.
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
    // 297 mm is 841.89 points and 210 mm is 595.28, so the width may be printed as 841 or 842,
    // with or without decimals.
    EXPECT_TRUE(
        text.contains(QRegularExpression("Page size: +84[12](\\.\\d*)? x 595(\\.\\d*)? pts")))
        << text.toStdString();
    const auto words = wordsOf(path);
    const auto ones = wordsNamed(words, 1, "1");
    ASSERT_FALSE(ones.empty());
    // The first row's name "Rekesz 1" also yields a word "1"; the footer is the lowest band, so
    // its page number comes last.
    const Word *pageNumber = ones.back();
    EXPECT_NEAR(pageNumber->boxMm.top(), 195.5 + 0.53, 0.5);
    EXPECT_NEAR(pageNumber->boxMm.right(), 10 + 160.87 + 28.84, 0.5);
}

// Each glyph is placed at the layout's pen position: the words of one text start where the
// layout's pens put their first letters, however far along the line.
TEST_F(PdfExportTest, WordsStartAtTheLayoutsPenPositions)
{
    // Pairs such as AV, To and yV are ones that fonts commonly kern, so adding up plain advance
    // widths could drift from the layout's pens.
    const QString text = QStringLiteral("AVATAR Wolf Tétel 1 234,50 Ft To yV");
    const QPointF anchorMm(20.3, 40.7);
    const PageStore pages({Page{QSizeF(210, 297), {textAt(text, anchorMm)}}});
    const QString path = dir.file("pens.pdf");
    exportPdf(pages, path);

    MeasuredFont::PenPositions pens;
    ASSERT_TRUE(layoutMeasurer().measured(plain10).penPositions(text, pens));
    const DeviceGeometry device(layoutDotsPerInch);
    const double startMm = device.toDeviceX(anchorMm.x()) * 25.4 / layoutDotsPerInch;
    const auto words = wordsOf(path);
    const QStringList expected = text.split(' ');
    ASSERT_EQ(words.size(), std::size_t(expected.size()));
    qsizetype at = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // The search goes on from the previous word, so the index never moves back: "Wolf" is
        // found at 7 and "Tétel" at 12, and pens[12] is where that T starts, measured from the
        // anchor.
        at = text.indexOf(expected[qsizetype(i)], at);
        EXPECT_EQ(words[i].text, expected[qsizetype(i)]);
        EXPECT_NEAR(words[i].boxMm.left(), startMm + pens[at] * 25.4 / layoutDotsPerInch, 0.005)
            << words[i].text.toStdString();
    }
}

// The printer gets the pages through the painter on Qt's PDF engine: the exported PDF holds
// every word where that puts it, plain or shaped, whatever the font, size and alignment.
TEST_F(PdfExportTest, WordsLieWhereThePainterPutsThemForThePrinter)
{
    const FontSpec bold14{"Arial", 14, true};
    Page page{QSizeF(210, 297), {}};
    page.ops.emplace_back(textAt("Vetrana Rekesz 1 234,50", {20, 20}));
    page.ops.emplace_back(textAt("Végösszesen: 90 000", {190, 30}, TextOp::Align::Right));
    page.ops.emplace_back(
        TextOp{"Göngyöleg AVATAR", bold14, Qt::black, {105, 40}, TextOp::Align::Center});
    page.ops.emplace_back(textAt("Ωμέγα Зелёный ✓", {20, 50}));
    page.ops.emplace_back(textAt("Cafe\u0301 1 234 €", {190, 60}, TextOp::Align::Right));
    page.ops.emplace_back(
        TextOp{"Ωμέγα Tétel", bold14, Qt::black, {105, 70}, TextOp::Align::Center});
    const QString exported = dir.file("exported.pdf");
    exportPdf(PageStore({page}), exported);

    const QString printed = dir.file("printed.pdf");
    {
        // The reference is painted at the resolution the painter is given, on a sheet of the
        // page's size without margins, so both files measure from the sheet's corner. Painter and
        // writer end with this block, the painter first, which completes the file before it is
        // read below.
        QPdfWriter writer(printed);
        writer.setResolution(pdfDotsPerInch);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF());
        QPainter painter(&writer);
        PagePainter(pdfDotsPerInch).paint(painter, page);
    }
    const auto expected = wordsOf(printed);
    const auto words = wordsOf(exported);
    ASSERT_EQ(words.size(), expected.size());
    // A fixed count as well, since two files that both lost words would still agree with each
    // other. The lines give 4 + 3 + 2 + 3 + 4 + 2.
    ASSERT_EQ(words.size(), 18u);
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Qt's engine reads a base letter with its mark back composed; the export as written.
        EXPECT_EQ(words[i].text.normalized(QString::NormalizationForm_C), expected[i].text);
        EXPECT_NEAR(words[i].boxMm.left(), expected[i].boxMm.left(), 0.02)
            << expected[i].text.toStdString();
        EXPECT_NEAR(words[i].boxMm.right(), expected[i].boxMm.right(), 0.02)
            << expected[i].text.toStdString();
        EXPECT_NEAR(words[i].boxMm.top(), expected[i].boxMm.top(), 0.02)
            << expected[i].text.toStdString();
    }
}

// Text the font alone cannot draw is shaped (marks, other scripts, fallback fonts) and reads
// back as it was written in two independent readers: poppler, which follows the words'
// marked characters, and MuPDF, which reads each glyph's characters from the fonts' maps, so
// those hold every glyph drawn, letters found only inside shaped text too. A glyph drawn for
// a letter and its mark stands for them in the map once, so MuPDF's text is compared in
// composed form. poppler's words are compared line by line as sets: it lists the words of a
// line that runs right to left in the order they are seen.
TEST_F(PdfExportTest, ShapedTextReadsBackAsWritten)
{
    const QStringList lines = {QStringLiteral("Cafe\u0301 ko\u0308ru\u0308l"),
                               QStringLiteral("Ωμέγα Зелёный"),
                               QStringLiteral("1 234 € ✓"),
                               QStringLiteral("Rekesz 12 és Ωμέγα"),
                               QStringLiteral("„Wxq” – 5‰"),
                               QStringLiteral("שָׁלוֹם עוֹלָם"),
                               QStringLiteral("Rekesz שלום 12")};
    Page page{QSizeF(210, 297), {}};
    for (qsizetype i = 0; i < lines.size(); ++i) {
        ASSERT_FALSE(MeasuredFont::isPlain(lines[i])) << lines[i].toStdString();
        page.ops.emplace_back(textAt(lines[i], QPointF(20, 20 + 10 * i)));
    }
    const QString path = dir.file("shaped.pdf");
    exportPdf(PageStore({page}), path);

    std::vector<QStringList> popplerWords(std::size_t(lines.size()));
    for (const Word &word : wordsOf(path)) {
        const auto line = std::size_t(qRound((word.boxMm.top() - 20) / 10));
        ASSERT_LT(line, popplerWords.size()) << word.text.toStdString();
        popplerWords[line].append(word.text);
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QStringList written = lines[i].split(' ');
        written.sort();
        popplerWords[std::size_t(i)].sort();
        EXPECT_EQ(popplerWords[std::size_t(i)].join(' ').toStdString(),
                  written.join(' ').toStdString());
    }

    const QStringList mupdfLines = runTool("mutool", {"draw", "-q", "-F", "txt", "-o", "-", path})
                                       .out.split('\n', Qt::SkipEmptyParts)
                                       .filter(QRegularExpression("\\S"));
    const auto composed = [](const QStringList &text) {
        return text.join('\n').normalized(QString::NormalizationForm_C).toStdString();
    };
    EXPECT_EQ(composed(mupdfLines), composed(lines));
}

// The file is sound for independent readers: its structure checks, every font is embedded,
// and a page renders without a complaint (fonts, graphics states, content).
TEST_F(PdfExportTest, TheFileChecksAndRendersWithEveryFontEmbedded)
{
    std::vector<Page> produced = produce(stockRows(1, 40, "Rekesz", 1500));
    // The plain report is given a line that needs shaping, and a fill with alpha 128, about half
    // transparent, which brings a graphics state into the file.
    produced.front().ops.emplace_back(textAt(QStringLiteral("Ωμέγα ✓ € Cafe\u0301"), {20, 150}));
    produced.front().ops.emplace_back(FillOp{QRectF(20, 160, 50, 10), QColor(200, 0, 0, 128)});
    const QString path = dir.file("sound.pdf");
    exportPdf(PageStore(produced), path);

    // qpdf exits with 2 for errors and 3 for warnings, so 0 rules out both.
    const ToolRun check = runTool("qpdf", {"--check", path});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
    EXPECT_TRUE(check.out.contains("No syntax or stream encoding errors"))
        << check.out.toStdString();

    const ToolRun fonts = runTool("pdffonts", {path});
    // The first two lines are the column headings and the dashes under them.
    const QStringList rows = fonts.out.split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(rows.isEmpty()) << fonts.out.toStdString();
    // The three columns of yes mean embedded, subset and with a map back to Unicode; without the
    // last, text could not be reliably searched or copied.
    for (const QString &row : rows)
        EXPECT_TRUE(row.contains(QRegularExpression("CID TrueType +Identity-H +yes +yes +yes")))
            << row.toStdString();

    const ToolRun render
        = runTool("pdftoppm", {"-r", "50", "-f", "1", "-l", "2", path, dir.file("page")});
    EXPECT_EQ(render.exitCode, 0);
    // pdftoppm can complain about a font or an operator and still exit with 0, so its error output
    // has to be empty too.
    EXPECT_EQ(render.err.toStdString(), "");
    EXPECT_TRUE(QFile::exists(dir.file("page-1.ppm")));
}

// A face without TrueType outlines (CFF, Type 1) is not embedded: its glyphs are drawn as
// outlines.
TEST_F(PdfExportTest, FacesWithoutTrueTypeOutlinesAreDrawnAsTheirOutlines)
{
    const FontSpec outlined{"Nimbus Sans", 40, false};
    const QRawFont face = QRawFont::fromFont(QFont(outlined.family));
    // Qt answers a missing family with a substitute, so the name is compared; a glyf table means
    // TrueType outlines. In both cases the outline path would not be reached.
    if (face.familyName() != outlined.family || !face.fontTable("glyf").isEmpty())
        GTEST_SKIP() << "no face without TrueType outlines installed";
    const PageStore pages({Page{
        QSizeF(210, 297), {TextOp{"Rekesz", outlined, Qt::black, {20, 20}, TextOp::Align::Left}}}});
    const QString path = dir.file("outlines.pdf");
    exportPdf(pages, path);

    EXPECT_EQ(runTool("qpdf", {"--check", path}).exitCode, 0);
    const ToolRun render = runTool("pdftoppm", {"-r", "50", path, dir.file("page")});
    EXPECT_EQ(render.err.toStdString(), "");
    const QImage page(dir.file("page-1.ppm"));
    ASSERT_FALSE(page.isNull());
    // The text's cell, 20 mm from the sheet's corner, at 50 dots per inch.
    int dark = 0;
    // 20 mm is 39.4 pixels at this resolution, so the search starts at 39; it covers 36 rows of
    // 121 pixels. A sheet without the text would count 0.
    for (int y = 39; y < 75; ++y) {
        for (int x = 39; x < 160; ++x)
            dark += qGray(page.pixel(x, y)) < 128;
    }
    EXPECT_GT(dark, 200);
}

TEST_F(PdfExportTest, EachPageGetsItsOwnSheet)
{
    const PageStore pages({Page{QSizeF(210, 297), {textAt("Álló", {20, 20})}},
                           Page{QSizeF(297, 210), {textAt("Fekvő", {20, 20})}}});
    const QString path = dir.file("sheets.pdf");
    exportPdf(pages, path);
    const QString info = runTool("pdfinfo", {"-f", "1", "-l", "2", path}).out;
    EXPECT_TRUE(info.contains(QRegularExpression("Page +1 size: +595 x 842 pts")))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Page +2 size: +842 x 595 pts")))
        << info.toStdString();
    const auto words = wordsOf(path);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[1].page, 2);
    EXPECT_EQ(words[1].text, "Fekvő");
}

// Contents are compressed while later pages are written; the file keeps the pages' order, also
// beyond the pages it lets run ahead.
TEST_F(PdfExportTest, ManyPagesKeepTheirOrder)
{
    // Every page holds just its own number, so a page written out of turn shows as a word that
    // differs from its page.
    std::vector<Page> produced;
    for (int n = 1; n <= 100; ++n)
        produced.push_back(Page{QSizeF(210, 297), {textAt(QString::number(n), {20, 20})}});
    const QString path = dir.file("order.pdf");
    exportPdf(PageStore(produced), path);
    const auto words = wordsOf(path);
    ASSERT_EQ(words.size(), 100u);
    for (int n = 1; n <= 100; ++n) {
        EXPECT_EQ(words[std::size_t(n - 1)].page, n);
        EXPECT_EQ(words[std::size_t(n - 1)].text, QString::number(n));
    }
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
    // The folder holds only the one file, so nothing the export may have written beside it on the
    // way is left over.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.pdf"});
}

} // namespace
} // namespace vetrana::test
