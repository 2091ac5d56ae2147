#include "app/QtTranslations.h"
#include "report/layout/FontMetricsMeasurer.h"
#include "report/layout/ReportFont.h"
#include "report/layout/ReportTexts.h"
#include "report/layout/TextLayout.h"
#include "tests/support/CupsServer.h"
#include "tests/support/MessageBoxCatcher.h"
#include "tests/support/PreviewFixture.h"
#include "tests/support/ReportFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestClock.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <gtest/gtest.h>
#include <map>

namespace vetrana {
namespace {

const QString queue = QStringLiteral("vetrana");

const testing::Environment *const printService = test::addPdfQueueBeforeTheTests(queue);

// A printed job as pdftotext and pdfinfo read it.
struct PrintedJob
{
    QStringList pages;
    QString info;
    QString boxes;

    // The size in points of the first word with the text given.
    QSizeF wordBox(const QString &word) const
    {
        const QRegularExpression pattern(
            QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                           "yMax=\"([0-9.]+)\">%1</word>")
                .arg(QRegularExpression::escape(word)));
        const QRegularExpressionMatch m = pattern.match(boxes);
        if (!m.hasMatch())
            return {};
        return QSizeF(m.captured(3).toDouble() - m.captured(1).toDouble(),
                      m.captured(4).toDouble() - m.captured(2).toDouble());
    }

    int pageCount() const { return int(pages.size()); }
    QString text() const { return pages.join(QLatin1Char('\f')); }
};

QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    tool.waitForFinished();
    return QString::fromUtf8(tool.readAllStandardOutput());
}

PrintedJob takePrintedJob()
{
    const QByteArray pdf = test::CupsServer::instance().takeOutput(queue);
    if (pdf.isEmpty())
        return {};
    const test::TempDir dir;
    const QString path = dir.write(QStringLiteral("job.pdf"), pdf);
    PrintedJob job;
    QString text = runTool(QStringLiteral("pdftotext"),
                           {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (text.endsWith(QLatin1Char('\f')))
        text.chop(1);
    job.pages = text.split(QLatin1Char('\f'));
    job.info = runTool(QStringLiteral("pdfinfo"), {path});
    job.boxes = runTool(QStringLiteral("pdftotext"),
                        {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    return job;
}

class PrintTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
        test::CupsServer::instance().takeOutput(queue);
    }

    // Prints from a finished preview of rows and returns the job with the preview's pages.
    PrintedJob printFromPreview(MemoryRowSource &rows, std::vector<Page> *shown = nullptr)
    {
        test::withFinishedPreview(report, rows, [&](PreviewWindow &window) {
            const std::vector<Page> before = window.pages().unpacked();
            const int page = window.currentPage();
            window.commands().print->trigger();
            EXPECT_EQ(window.pages().unpacked(), before) << "printing changed the preview";
            EXPECT_EQ(window.currentPage(), page);
            EXPECT_TRUE(window.isVisible());
            if (shown)
                *shown = before;
        });
        return takePrintedJob();
    }

    PrinterSettings rangeOf(int from, int to) const
    {
        PrinterSettings settings = report.printerSettings();
        settings.pages.clear();
        if (from > 0)
            settings.pages.addRange(from, to);
        return settings;
    }

    test::TestClock clock{QDateTime(QDate(2026, 12, 18), QTime(9, 30, 0))};
    ReportPrinter report{&showErrorBox};
};

TEST_F(PrintTest, TheWholeReportPrintsAsOneJobOnTheDefaultPrinter)
{
    MemoryRowSource rows = test::twoGroups(150, 60);
    std::vector<Page> shown;
    const PrintedJob job = printFromPreview(rows, &shown);
    ASSERT_EQ(shown.size(), 5u);
    ASSERT_EQ(job.pageCount(), 5) << job.info.toStdString();
    EXPECT_TRUE(job.info.contains(QStringLiteral("Page size:       595 x 842 pts (A4)")))
        << job.info.toStdString();
    EXPECT_TRUE(job.pages[0].contains(QStringLiteral("Elszámolás dátum: 2026.12.18.")));
    EXPECT_TRUE(job.pages[0].contains(QStringLiteral("Saját 1 ")));
    EXPECT_TRUE(job.pages[4].contains(QStringLiteral("Idegen 60")));
    EXPECT_TRUE(job.pages[4].contains(QStringLiteral("Végösszesen:")));
    EXPECT_TRUE(job.pages[4].contains(QStringLiteral("165 060"))) << job.pages[4].toStdString();
}

TEST_F(PrintTest, ARangeOfTwoToThreePrintsOnlyThoseAndStaysInForceForTheNextPreview)
{
    report.setPrinterSettings(rangeOf(2, 3));
    MemoryRowSource rows = test::twoGroups(150, 60);
    const PrintedJob first = printFromPreview(rows);
    ASSERT_EQ(first.pageCount(), 2) << first.text().toStdString();
    EXPECT_TRUE(first.pages[0].contains(QStringLiteral("Saját 49")));
    EXPECT_FALSE(first.text().contains(QStringLiteral("Saját 48")));
    EXPECT_TRUE(first.pages[1].contains(QStringLiteral("Saját 150")));
    EXPECT_FALSE(first.text().contains(QStringLiteral("Végösszesen:")));

    std::vector<Page> shown;
    const PrintedJob again = printFromPreview(rows, &shown);
    EXPECT_EQ(shown.size(), 5u) << "the preview shows every page whatever the range";
    EXPECT_EQ(again.pageCount(), 2);

    report.setPrinterSettings(rangeOf(0, 0));
    EXPECT_EQ(printFromPreview(rows).pageCount(), 5);
}

TEST_F(PrintTest, ARangeWithNoPageOfTheReportSaysSoAndPrintsNothing)
{
    report.setPrinterSettings(rangeOf(5, 6));
    MemoryRowSource rows = test::twoGroups(10, 5);
    test::MessageBoxCatcher boxes;
    EXPECT_EQ(printFromPreview(rows).pageCount(), 0) << "no job";
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes().front().text,
              QStringLiteral("A jelentés egyetlen oldala sincs a nyomtatóbeállításban választott "
                             "5-6. oldalak között (a jelentés 1 oldalas), ezért a nyomtatás "
                             "elmaradt. Válasszon másik tartományt a nyomtatóbeállításban."));

    report.setPrinterSettings(rangeOf(1, 6));
    EXPECT_EQ(printFromPreview(rows).pageCount(), 1) << "a range that holds a page prints it";
    EXPECT_EQ(boxes.boxes().size(), 1u);
}

TEST_F(PrintTest, TwoCopiesAreMadeByThePrintServiceAndNotRepeatedToo)
{
    PrinterSettings settings = report.printerSettings();
    settings.copies = 2;
    settings.collate = true;
    report.setPrinterSettings(settings);
    MemoryRowSource rows = test::twoGroups(60, 10);
    const PrintedJob job = printFromPreview(rows);
    ASSERT_EQ(job.pageCount(), 4) << job.info.toStdString();
    EXPECT_EQ(job.pages[0], job.pages[2]);
    EXPECT_EQ(job.pages[1], job.pages[3]);
}

TEST_F(PrintTest, LandscapeLaysOutLaterProductionsOnAWideSheet)
{
    PrinterSettings settings = report.printerSettings();
    settings.orientation = QPageLayout::Landscape;
    report.setPrinterSettings(settings);
    MemoryRowSource rows = test::twoGroups(60, 10);
    std::vector<Page> shown;
    const PrintedJob job = printFromPreview(rows, &shown);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].sheetMm, QSizeF(297, 210));
    // 33 rows fit a landscape page 1, 37 each later one.
    EXPECT_EQ(shown.size(), 3u);
    ASSERT_EQ(job.pageCount(), 3);
    // The service turns a landscape job onto the portrait A4 sheet: the title runs upwards.
    EXPECT_TRUE(job.info.contains(QStringLiteral("Page size:       595 x 842 pts (A4)")));
    const QSizeF title = job.wordBox(QStringLiteral("Vetrana"));
    EXPECT_GT(title.height(), 2 * title.width()) << job.info.toStdString();
}

TEST_F(PrintTest, APrintAMinuteLaterShowsTheLaterTimeWithTheSameRows)
{
    MemoryRowSource rows = test::twoGroups(30, 10);
    const QDateTime opened = clock.now();
    const QDateTime later = opened.addSecs(60);
    std::vector<Page> shown;
    test::withFinishedPreview(report, rows, [&](PreviewWindow &window) {
        shown = window.pages().unpacked();
        clock.set(later);
        window.commands().print->trigger();
    });
    const PrintedJob job = takePrintedJob();
    ASSERT_EQ(job.pageCount(), 1);
    EXPECT_TRUE(test::textsOf(shown).contains(footerDateTime(opened)));
    EXPECT_FALSE(test::textsOf(shown).contains(footerDateTime(later)));
    EXPECT_TRUE(job.text().contains(footerDateTime(later))) << job.text().toStdString();
    EXPECT_FALSE(job.text().contains(footerDateTime(opened)));
    for (const QString &row : {QStringLiteral("Saját 30"), QStringLiteral("Idegen 10"),
                               QStringLiteral("32 512"), QStringLiteral("2 500")})
        EXPECT_TRUE(job.text().contains(row)) << row.toStdString();
}

// The production's first step runs before its first page: the progress window is drawn by then.
TEST_F(PrintTest, TheProgressWindowIsDrawnBeforeTheFirstPageIsProduced)
{
    MemoryRowSource rows = test::twoGroups(20, 5);
    const std::vector<int> painted = test::progressPaintsAtProduction(report, rows);
    ASSERT_EQ(painted.size(), 1u) << "one production for the print";
    EXPECT_GT(painted[0], 0);
    EXPECT_EQ(takePrintedJob().pageCount(), 1);
}

TEST_F(PrintTest, CancelStopsBeforeTheNextRowAndThePagesDoneStillPrint)
{
    MemoryRowSource rows(test::stockRows(1, 20000, QStringLiteral("Rekesz")));
    int cancelledAt = -1;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *progress = qApp->findChild<QProgressDialog *>(QStringLiteral("printProgress"));
        if (!progress)
            progress = report.previewWindow()
                ? report.previewWindow()->findChild<QProgressDialog *>(
                    QStringLiteral("printProgress"))
                : nullptr;
        if (progress && progress->isVisible() && progress->value() >= 1 && cancelledAt < 0) {
            EXPECT_TRUE(progress->windowFlags() & Qt::WindowStaysOnTopHint);
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(progress);
            EXPECT_EQ(accessible->role(), QAccessible::Dialog);
            EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), "Nyomtatás");
            cancelledAt = progress->value();
            progress->cancel();
        }
    });
    std::vector<Page> shown;
    test::withFinishedPreview(report, rows, [&](PreviewWindow &window) {
        shown = window.pages().unpacked();
        watch.start();
        window.commands().print->trigger();
        watch.stop();
    });
    const PrintedJob job = takePrintedJob();
    EXPECT_GE(cancelledAt, 1);
    ASSERT_GE(job.pageCount(), 1);
    EXPECT_LT(job.pageCount(), int(shown.size()));
    // The page the cancel fell on was finished with its footer.
    EXPECT_TRUE(job.pages.last().contains(footerDateTime(clock.now())));
    EXPECT_TRUE(job.pages.last().contains(QString::number(job.pageCount())));
    EXPECT_FALSE(job.text().contains(QStringLiteral("Végösszesen:")));
}

TEST_F(PrintTest, PrinterSetupShowsTheSystemDialogOnTheStoredSettings)
{
    MemoryRowSource rows = test::twoGroups(150, 60);
    report.setPrinterSettings(rangeOf(2, 3));
    const PrinterSettings before = report.printerSettings();
    test::withFinishedPreview(report, rows, [&](PreviewWindow &window) {
        int minPage = 0;
        int maxPage = 0;
        int from = 0;
        int to = 0;
        QTimer watch;
        watch.setInterval(0);
        bool accept = false;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            minPage = dialog->minPage();
            maxPage = dialog->maxPage();
            from = dialog->printer()->fromPage();
            to = dialog->printer()->toPage();
            accept ? dialog->accept() : dialog->reject();
        });
        watch.start();
        window.commands().printerSetup->trigger();
        EXPECT_EQ(minPage, 1);
        EXPECT_EQ(maxPage, 5);
        EXPECT_EQ(from, 2);
        EXPECT_EQ(to, 3);
        EXPECT_EQ(report.printerSettings().pages, before.pages);
        EXPECT_FALSE(report.printerSettings().collate.has_value()) << "cancel stored settings";

        accept = true;
        window.commands().printerSetup->trigger();
        EXPECT_EQ(report.printerSettings().printerName, queue);
        EXPECT_EQ(report.printerSettings().copies, 1);
        EXPECT_EQ(report.printerSettings().pages.toString(), QStringLiteral("2-3"));
        EXPECT_TRUE(report.printerSettings().collate.has_value());
    });
}

// Every text a dialog shows: labels, buttons, group titles, tabs.
QStringList textsOf(const QWidget &dialog)
{
    QStringList texts;
    for (const QWidget *w : dialog.findChildren<QWidget *>()) {
        if (const auto *label = qobject_cast<const QLabel *>(w))
            texts << label->text();
        else if (const auto *button = qobject_cast<const QAbstractButton *>(w))
            texts << button->text();
        else if (const auto *group = qobject_cast<const QGroupBox *>(w))
            texts << group->title();
        else if (const auto *tabs = qobject_cast<const QTabWidget *>(w))
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i);
    }
    return texts;
}

// The setup confirms with "Beállítás", offers the properties (orientation, paper source,
// quality, colour) and speaks Hungarian; landscape chosen there is stored.
TEST_F(PrintTest, PrinterSetupOffersThePropertiesInHungarianAndDoesNotSayPrint)
{
    ASSERT_TRUE(installQtTranslations(QLocale(QLocale::Hungarian, QLocale::Hungary)));
    MemoryRowSource rows = test::twoGroups(30, 10);
    QString confirm;
    bool propertiesOffered = false;
    QStringList english;
    test::withFinishedPreview(report, rows, [&](PreviewWindow &window) {
        QTimer answer;
        answer.setInterval(10);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *setup = qobject_cast<QPrintDialog *>(modal)) {
                if (!confirm.isEmpty()) {
                    setup->accept();
                    return;
                }
                for (const QDialogButtonBox *box : setup->findChildren<QDialogButtonBox *>())
                    if (const QPushButton *ok = box->button(QDialogButtonBox::Ok))
                        confirm = ok->text();
                auto *properties = setup->findChild<QPushButton *>(QStringLiteral("properties"));
                propertiesOffered = properties && properties->isEnabled();
                for (const QString &text : textsOf(*setup))
                    for (const char *word : {"Pages", "Double Sided Printing", "Print"})
                        if (text == QLatin1String(word))
                            english << text;
                if (properties)
                    QMetaObject::invokeMethod(properties, "click", Qt::QueuedConnection);
            } else if (modal && modal->findChild<QRadioButton *>(QStringLiteral("landscape"))) {
                for (const QString &text : textsOf(*modal))
                    if (text == QLatin1String("Advanced"))
                        english << text;
                modal->findChild<QRadioButton *>(QStringLiteral("landscape"))->click();
                static_cast<QDialog *>(modal)->accept();
            }
        });
        answer.start();
        window.commands().printerSetup->trigger();
    });
    EXPECT_EQ(confirm, QStringLiteral("Beállítás"));
    EXPECT_TRUE(propertiesOffered);
    EXPECT_TRUE(english.isEmpty()) << english.join(u',').toStdString();
    EXPECT_EQ(report.printerSettings().orientation, QPageLayout::Landscape);
}

TEST_F(PrintTest, WhilePagesAreProducedTheSetupRangeMayNameAnyPageAndPrintDoesNothing)
{
    MemoryRowSource rows(test::stockRows(1, 200000, QStringLiteral("Rekesz")));
    int maxPage = 0;
    bool producingThroughout = false;
    QTimer answer;
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) {
            maxPage = dialog->maxPage();
            dialog->reject();
        }
    });
    answer.start();
    test::soon([&] {
        PreviewWindow *window = report.previewWindow();
        window->commands().printerSetup->trigger();
        window->commands().print->setEnabled(true);
        window->commands().print->trigger();
        producingThroughout = window->producing();
        window->close();
    });
    report.preview(rows, test::subtitleHook());
    EXPECT_GE(maxPage, 99999);
    EXPECT_TRUE(producingThroughout);
    EXPECT_EQ(takePrintedJob().pageCount(), 0);
}

// Widths as a screen of 96 dots per inch hints the font, in whole pixels of its own.
class HintedScreenMeasurer : public TextMeasurer
{
public:
    HintedScreenMeasurer()
        : m_device(1, 1, QImage::Format_RGB32)
    {
        m_device.setDotsPerMeterX(qRound(dotsPerInch / 0.0254));
        m_device.setDotsPerMeterY(qRound(dotsPerInch / 0.0254));
    }

    double widthMm(const QString &text, const FontSpec &font) const override
    {
        return metrics(font).horizontalAdvance(text) * 25.4 / dotsPerInch;
    }
    double lineHeightMm(const FontSpec &font) const override
    {
        return metrics(font).lineSpacing() * 25.4 / dotsPerInch;
    }

private:
    static constexpr int dotsPerInch = 96;

    QFontMetricsF metrics(const FontSpec &face) const
    {
        QFont hinted = reportFont(face);
        hinted.setHintingPreference(QFont::PreferFullHinting);
        return QFontMetricsF(hinted, &m_device);
    }

    QImage m_device;
};

// Names that the screen's own metrics would cut elsewhere in the name box than the layout
// does: hinted at 96 dots per inch, the font has other widths.
QStringList namesTheScreenWouldCutElsewhere(const ReportTemplate &layout)
{
    const ItemSpec &box = *layout.item(QStringLiteral("QRDBText1"));
    const HintedScreenMeasurer screen;
    const auto cut = [&](const QString &name, const TextMeasurer &measurer) {
        return layOutBoxText(name, box.boxMm.size(), false, box.font, measurer).lines.value(0);
    };
    QStringList names;
    for (int i = 1; i < 3000 && names.size() < 8; ++i) {
        // The widths of the number and the w's move the words past the box's edge.
        const QString name = QStringLiteral("Tétel %1 %2 műanyag rekesz kék fedeles 600x400x150 "
                                            "szállító göngyöleg EUR raklap hordó")
                                 .arg(i)
                                 .arg(QString(i % 13, QLatin1Char('w')));
        if (cut(name, screen) != cut(name, layoutMeasurer()))
            names << name;
    }
    return names;
}

// The page's lines as a reader sees them: text runs a band apart, each line's runs from left
// to right, spaces collapsed.
QStringList linesOf(const Page &page)
{
    std::map<int, std::map<double, QString>> lines;
    for (const PageOp &op : page.ops) {
        const auto *text = std::get_if<TextOp>(&op);
        if (!text)
            continue;
        const double width = layoutMeasurer().widthMm(text->text, text->font);
        const double left = text->align == TextOp::Align::Left ? text->anchorMm.x()
            : text->align == TextOp::Align::Right              ? text->anchorMm.x() - width
                                                               : text->anchorMm.x() - width / 2;
        lines[int(std::floor(text->anchorMm.y() + 0.5))][left] += text->text;
    }
    QStringList result;
    for (const auto &[top, runs] : lines) {
        QStringList texts;
        for (const auto &[left, text] : runs)
            texts << text;
        result << texts.join(QLatin1Char(' ')).simplified();
    }
    return result;
}

QStringList simplifiedLines(const QString &text)
{
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines << line.simplified();
    }
    return lines;
}

QStringList rowLines(const QStringList &lines)
{
    return lines.filter(QRegularExpression(QStringLiteral("^Tétel ")));
}

TEST_F(PrintTest, PreviewPrintAndPdfHoldTheSameTextsLineByLineWhereTheScreenMeasuresOtherwise)
{
    const QStringList names = namesTheScreenWouldCutElsewhere(report.reportTemplate());
    ASSERT_FALSE(names.isEmpty()) << "the screen's metrics cut every name as the layout does";
    std::vector<MemoryRowSource::Row> rowList;
    for (int repeat = 0; repeat < 8; ++repeat) {
        for (const QString &name : names)
            rowList.push_back(test::stockRow(1, name, 1234.5 * (repeat + 1)));
    }
    MemoryRowSource rows(std::move(rowList));
    const test::TempDir dir;
    const QString pdf = dir.file(QStringLiteral("preview.pdf"));
    std::vector<Page> shown;
    test::withFinishedPreview(report, rows, [&](PreviewWindow &window) {
        ASSERT_EQ(window.logicalDpiY(), 96);
        shown = window.pages().unpacked();
        window.savePagesTo(pdf, PreviewWindow::SaveFormat::Pdf);
        window.commands().print->trigger();
    });
    const PrintedJob printed = takePrintedJob();
    ASSERT_EQ(printed.pageCount(), int(shown.size()));
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const QStringList printedLines = simplifiedLines(printed.pages[int(i)]);
        const QStringList savedLines = simplifiedLines(
            runTool(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(i + 1),
                     QStringLiteral("-l"), QString::number(i + 1), pdf, QStringLiteral("-")}));
        const auto joined = [](const QStringList &lines) {
            return lines.join(QLatin1Char('\n')).toStdString();
        };
        EXPECT_EQ(joined(savedLines), joined(printedLines)) << "page " << i + 1;
        const QStringList shownRows = rowLines(linesOf(shown[i]));
        EXPECT_FALSE(shownRows.isEmpty());
        EXPECT_EQ(joined(shownRows), joined(rowLines(printedLines))) << "page " << i + 1;
    }
}

TEST_F(PrintTest, LoadedPagesPrintAsShownWithTheStoredRangeLimitedToTheirCount)
{
    const test::TempDir dir;
    const QString path = dir.file(QStringLiteral("november.vtp"));
    MemoryRowSource november = test::twoGroups(150, 60);
    test::withFinishedPreview(report, november, [&](PreviewWindow &window) {
        window.savePagesTo(path, PreviewWindow::SaveFormat::Pages);
    });
    // A minute later, on other rows: the loaded pages print, not the report behind the preview.
    clock.set(clock.now().addSecs(60));
    MemoryRowSource december(test::stockRows(1, 3, QStringLiteral("December")));
    const auto printLoaded = [&] {
        std::vector<Page> shown;
        test::withFinishedPreview(report, december, [&](PreviewWindow &window) {
            window.loadPagesFrom(path);
            shown = window.pages().unpacked();
            window.commands().print->trigger();
            EXPECT_EQ(window.pages().unpacked(), shown);
        });
        return std::make_pair(shown, takePrintedJob());
    };
    const auto [shown, job] = printLoaded();
    ASSERT_EQ(shown.size(), 5u);
    ASSERT_EQ(job.pageCount(), 5) << job.info.toStdString();
    EXPECT_TRUE(job.pages[4].contains(QStringLiteral("Idegen 60")));
    EXPECT_FALSE(job.text().contains(QStringLiteral("December")));
    EXPECT_TRUE(job.text().contains(footerDateTime(clock.now().addSecs(-60))));
    EXPECT_FALSE(job.text().contains(footerDateTime(clock.now())));

    report.setPrinterSettings(rangeOf(4, 9));
    const auto [again, ranged] = printLoaded();
    ASSERT_EQ(ranged.pageCount(), 2) << ranged.info.toStdString();
    EXPECT_TRUE(ranged.pages[1].contains(QStringLiteral("Végösszesen:")));
}

// The paper shown in the setup's properties, while they are open.
QString shownPaper(QWidget &properties)
{
    const auto *papers = properties.findChild<QComboBox *>(QStringLiteral("pageSizeCombo"));
    return papers ? papers->currentData().value<QPageSize>().name() : QString();
}

// Another printer chosen in the setup keeps the copies typed, though Qt's dialog sets them
// back to 1.
TEST_F(PrintTest, ChoosingAnotherPrinterKeepsTheCopiesTyped)
{
    const QString second = QStringLiteral("masodik");
    test::CupsServer::instance().addPdfQueue(second, false);
    MemoryRowSource rows = test::twoGroups(30, 10);
    test::withFinishedPreview(report, rows, [&](PreviewWindow &window) {
        test::answerModalDuring<QPrintDialog>(
            [&](QPrintDialog &setup) {
                auto *copies = setup.findChild<QSpinBox *>(QStringLiteral("copies"));
                auto *printers = setup.findChild<QComboBox *>(QStringLiteral("printers"));
                ASSERT_TRUE(copies && printers);
                if (printers->currentText() == queue) {
                    copies->setValue(3);
                    printers->setFocus();
                    const bool above = printers->findText(second) < printers->currentIndex();
                    QTest::keyClick(printers, above ? Qt::Key_Up : Qt::Key_Down);
                    return;
                }
                if (copies->value() != 3) // Qt's reset; ours follows from the event loop
                    return;
                setup.accept();
            },
            [&] { window.commands().printerSetup->trigger(); });
    });
    test::CupsServer::instance().removeQueue(second);
    EXPECT_EQ(report.printerSettings().printerName, second);
    EXPECT_EQ(report.printerSettings().copies, 3);
}

// The properties open on A4, whatever the printer's own default; a paper other than A4
// chosen there is refused with a word, and A4 prints. Confirmed without opening them, the
// setup says nothing.
TEST_F(PrintTest, ThePropertiesPresetA4AndAnotherPaperIsRefusedWithAMessage)
{
    MemoryRowSource rows = test::twoGroups(30, 10);
    for (const bool chooseLetter : {false, true}) {
        SCOPED_TRACE(chooseLetter);
        test::MessageBoxCatcher boxes;
        QString preset;
        test::withFinishedPreview(report, rows, [&](PreviewWindow &window) {
            bool propertiesDone = false;
            QTimer answer;
            answer.setInterval(10);
            QObject::connect(&answer, &QTimer::timeout, [&] {
                QWidget *modal = QApplication::activeModalWidget();
                if (auto *setup = qobject_cast<QPrintDialog *>(modal)) {
                    if (propertiesDone) {
                        setup->accept();
                        return;
                    }
                    auto *properties
                        = setup->findChild<QPushButton *>(QStringLiteral("properties"));
                    ASSERT_NE(properties, nullptr);
                    // From the event loop, as the properties open a modal window of their own.
                    QMetaObject::invokeMethod(properties, "click", Qt::QueuedConnection);
                } else if (modal) {
                    auto *papers = modal->findChild<QComboBox *>(QStringLiteral("pageSizeCombo"));
                    if (!papers)
                        return;
                    preset = shownPaper(*modal);
                    if (chooseLetter)
                        papers->setCurrentIndex(papers->findText(QStringLiteral("Letter")));
                    propertiesDone = true;
                    static_cast<QDialog *>(modal)->accept();
                }
            });
            answer.start();
            window.commands().printerSetup->trigger();
            answer.stop();
            window.commands().print->trigger();
        });
        EXPECT_EQ(preset.toStdString(), "A4");
        if (chooseLetter) {
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes().front().text.toStdString(),
                      QStringLiteral("A jelentés A4-es papírra készül, ezért a választott "
                                     "„Letter” papírméret nem használható: a nyomtatás A4-es "
                                     "papírra megy. A többi választott beállítás érvényes.")
                          .toStdString());
        } else {
            EXPECT_TRUE(boxes.boxes().empty());
        }
        const PrintedJob job = takePrintedJob();
        EXPECT_TRUE(job.info.contains(QStringLiteral("Page size:       595 x 842 pts (A4)")))
            << job.info.toStdString();
    }
}

// Chooses an orientation in the setup's properties and confirms the setup.
void chooseOrientationInSetup(PreviewWindow &window, const char *orientation)
{
    bool chosen = false;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *setup = qobject_cast<QPrintDialog *>(modal)) {
            if (chosen)
                setup->accept();
            else if (auto *properties = setup->findChild<QPushButton *>("properties"))
                QMetaObject::invokeMethod(properties, "click", Qt::QueuedConnection);
        } else if (auto *button = modal ? modal->findChild<QRadioButton *>(orientation) : nullptr) {
            button->click();
            chosen = true;
            static_cast<QDialog *>(modal)->accept();
        }
    });
    answer.start();
    window.commands().printerSetup->trigger();
}

// The pages shown follow a change of orientation at once, so what prints is what the preview
// shows, in either direction.
TEST_F(PrintTest, AnOrientationChosenInTheSetupLaysThePreviewOutAgainAtOnce)
{
    MemoryRowSource rows = test::twoGroups(60, 10);
    test::withFinishedPreview(report, rows, [&](PreviewWindow &window) {
        ASSERT_EQ(window.pageCount(), 2);
        const struct
        {
            const char *button;
            QSizeF sheet;
            int pages;
        } cases[] = {{"landscape", {297, 210}, 3}, {"portrait", {210, 297}, 2}};
        for (const auto &c : cases) {
            SCOPED_TRACE(c.button);
            chooseOrientationInSetup(window, c.button);
            EXPECT_FALSE(window.producing());
            ASSERT_EQ(window.pageCount(), c.pages);
            EXPECT_EQ(window.pages().page(0).sheetMm, c.sheet);
            EXPECT_EQ(window.view()->sheetPixels().width() > window.view()->sheetPixels().height(),
                      c.sheet.width() > c.sheet.height());
            window.commands().print->trigger();
            const PrintedJob job = takePrintedJob();
            EXPECT_EQ(job.pageCount(), c.pages) << job.info.toStdString();
        }
    });
}

// Landscape chosen while the pages are still being produced stops that production and starts
// it again on the wide sheet: no portrait page is left among the landscape ones.
TEST_F(PrintTest, AnOrientationChosenWhilePagesAreProducedStartsTheProductionAgain)
{
    MemoryRowSource rows(test::stockRows(1, 20000, QStringLiteral("Rekesz")));
    bool chosenWhileProducing = false;
    std::vector<Page> shown;
    // Once a few pages are shown, landscape is chosen; the preview is closed once the
    // production on the wide sheet is done.
    QTimer choose;
    QObject::connect(&choose, &QTimer::timeout, [&] {
        PreviewWindow *window = report.previewWindow();
        if (chosenWhileProducing || !window || !window->producing() || window->pageCount() < 2)
            return;
        chosenWhileProducing = true;
        chooseOrientationInSetup(*window, "landscape");
    });
    choose.start(10);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        PreviewWindow *window = report.previewWindow();
        if (!chosenWhileProducing || !window || window->producing() || window->pageCount() == 0
            || window->pages().page(0).sheetMm.width() < 297)
            return;
        shown = window->pages().unpacked();
        window->close();
    });
    poll.start(10);
    report.preview(rows, test::subtitleHook());
    EXPECT_TRUE(chosenWhileProducing);
    ASSERT_FALSE(shown.empty());
    for (const Page &page : shown)
        EXPECT_EQ(page.sheetMm, QSizeF(297, 210));
    // Every page of a landscape production, each once.
    ReportTemplate landscape(Orientation::Landscape);
    test::CollectingSink sink;
    ReportProducer(landscape, rows, layoutMeasurer(), sink, test::subtitleHook()).run();
    EXPECT_EQ(shown.size(), sink.pages.size());
    EXPECT_TRUE(shown == sink.pages);
}

TEST_F(PrintTest, WithNoPrinterInstalledPrintAndSetupDoNothing)
{
    test::CupsServer::instance().removeQueue(queue);
    ASSERT_TRUE(QPrinterInfo::availablePrinters().isEmpty());
    MemoryRowSource rows = test::twoGroups(30, 10);
    bool sawAWindow = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget())
            sawAWindow = true;
    });
    test::withFinishedPreview(report, rows, [&](PreviewWindow &window) {
        watch.start();
        window.commands().print->trigger();
        window.commands().printerSetup->trigger();
        watch.stop();
        EXPECT_EQ(window.pageCount(), 1);
    });
    test::CupsServer::instance().addPdfQueue(queue);
    EXPECT_FALSE(sawAWindow);
    EXPECT_EQ(takePrintedJob().pageCount(), 0);
}

} // namespace
} // namespace vetrana
