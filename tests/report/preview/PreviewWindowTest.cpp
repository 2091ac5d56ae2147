#include "report/layout/FontMetricsMeasurer.h"
#include "report/pages/PageFile.h"
#include "tests/support/MessageBoxCatcher.h"
#include "tests/support/PreviewFixture.h"
#include "tests/support/ReportFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestClock.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace vetrana {
namespace {

using test::withFinishedPreview;

class PreviewWindowTest : public testing::Test
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary)); }

    test::TestClock clock{QDateTime(QDate(2026, 12, 18), QTime(9, 30, 0))};
    ReportPrinter report{&showErrorBox};
};

// What a production into a plain sink gives: the one layout, whatever the screen's resolution.
std::vector<Page> producedHeadless(RowSource &rows)
{
    ReportTemplate layout;
    test::CollectingSink sink;
    ReportProducer producer(layout, rows, layoutMeasurer(), sink, test::subtitleHook());
    producer.run();
    return sink.pages;
}

QString statusText(const PreviewWindow &window)
{
    QStringList texts;
    for (const QLabel *label : window.statusBar()->findChildren<QLabel *>())
        texts << label->text();
    return texts.join(QLatin1Char('|'));
}

TEST_F(PreviewWindowTest, OpensMaximizedOnTopAtPageWidthBeforeAnyPageExists)
{
    MemoryRowSource rows = test::twoGroups(120, 30);
    bool looked = false;
    test::soon([&] {
        PreviewWindow *window = report.previewWindow();
        ASSERT_NE(window, nullptr);
        looked = true;
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->pageCount(), 0);
        EXPECT_TRUE(window->producing());
        EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
        EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(window->view()->zoomMode(), PageView::ZoomMode::FitWidth);
        const QList<QAction *> commands = window->findChild<QToolBar *>()->actions();
        int withIcons = 0;
        for (const QAction *command : commands) {
            if (command->isSeparator())
                continue;
            ++withIcons;
            EXPECT_FALSE(command->icon().pixmap(24).isNull())
                << command->objectName().toStdString();
            EXPECT_FALSE(command->toolTip().isEmpty());
        }
        EXPECT_EQ(withIcons, 13);
        window->close();
    });
    report.preview(rows, test::subtitleHook());
    EXPECT_TRUE(looked);
    EXPECT_FALSE(report.producing());
}

TEST_F(PreviewWindowTest, PagesAppearOneByOneWhileProducedAndEqualAHeadlessProduction)
{
    MemoryRowSource rows = test::twoGroups(150, 60);
    std::vector<int> pagesSeenWhileProducing;
    QStringList statusWhileProducing;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const PreviewWindow *window = report.previewWindow();
        if (window && window->producing()) {
            if (pagesSeenWhileProducing.empty()
                || pagesSeenWhileProducing.back() != window->pageCount())
                pagesSeenWhileProducing.push_back(window->pageCount());
            statusWhileProducing << statusText(*window);
        }
    });
    watch.start();
    std::vector<Page> shown;
    QString finalStatus;
    withFinishedPreview(report, rows, [&](PreviewWindow &window) {
        shown = window.pages().unpacked();
        finalStatus = statusText(window);
    });
    watch.stop();

    const std::vector<Page> expected = producedHeadless(rows);
    ASSERT_EQ(expected.size(), 5u);
    EXPECT_EQ(shown, expected);
    // Each page count from none to all but the last was on screen while production ran.
    EXPECT_EQ(pagesSeenWhileProducing, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(statusWhileProducing.filter(QStringLiteral("Előállítás: 50%")).size() > 0)
        << statusWhileProducing.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(statusWhileProducing.filter(QStringLiteral("Oldal: 1 / 3")).size() > 0);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\|Nagyítás: [0-9]+%\\|Oldal: 1 / 5$"))
                    .match(finalStatus)
                    .hasMatch())
        << finalStatus.toStdString();
}

TEST_F(PreviewWindowTest, ClosingDuringALongProductionCancelsItAndEndsThePreview)
{
    MemoryRowSource rows(test::stockRows(1, 200000, QStringLiteral("Rekesz")));
    int pagesWhenClosed = 0;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        PreviewWindow *window = report.previewWindow();
        if (window && window->pageCount() >= 2 && pagesWhenClosed == 0) {
            pagesWhenClosed = window->pageCount();
            QTest::keyClick(window, Qt::Key_Escape);
        }
    });
    watch.start();
    report.preview(rows, test::subtitleHook());
    watch.stop();

    EXPECT_GE(pagesWhenClosed, 2);
    EXPECT_EQ(report.previewWindow(), nullptr);
    EXPECT_FALSE(report.producing());
    // The next preview is not refused.
    MemoryRowSource few = test::twoGroups(3, 2);
    int pages = 0;
    withFinishedPreview(report, few, [&](PreviewWindow &window) { pages = window.pageCount(); });
    EXPECT_EQ(pages, 1);
}

TEST_F(PreviewWindowTest, PreviewAskedForWhileAProductionRunsReturnsAtOnce)
{
    MemoryRowSource rows(test::stockRows(1, 200000, QStringLiteral("Rekesz")));
    MemoryRowSource other = test::twoGroups(3, 2);
    bool returnedAtOnce = false;
    test::soon([&] {
        PreviewWindow *first = report.previewWindow();
        report.preview(other, test::subtitleHook());
        returnedAtOnce = report.previewWindow() == first && report.producing();
        first->close();
    });
    report.preview(rows, test::subtitleHook());
    EXPECT_TRUE(returnedAtOnce);
}

struct KeyCase
{
    const char *name;
    int startPage;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int expectedPage;
};

// The case's name, not its bytes, in the test's name.
void PrintTo(const KeyCase &c, std::ostream *out)
{
    *out << c.name;
}

class PreviewKeys : public PreviewWindowTest, public testing::WithParamInterface<KeyCase>
{
};

TEST_P(PreviewKeys, TurnToThePageTheKeyNames)
{
    MemoryRowSource rows = test::twoGroups(150, 60);
    withFinishedPreview(report, rows, [&](PreviewWindow &window) {
        ASSERT_EQ(window.pageCount(), 5);
        window.showPage(GetParam().startPage);
        QTest::keyClick(window.view(), GetParam().key, GetParam().modifiers);
        EXPECT_EQ(window.currentPage(), GetParam().expectedPage);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewKeys,
    testing::Values(KeyCase{"PageDown", 2, Qt::Key_PageDown, Qt::NoModifier, 3},
                    KeyCase{"PageUp", 3, Qt::Key_PageUp, Qt::NoModifier, 2},
                    KeyCase{"PageUpOnTheFirst", 1, Qt::Key_PageUp, Qt::NoModifier, 1},
                    KeyCase{"PageDownOnTheLast", 5, Qt::Key_PageDown, Qt::NoModifier, 5},
                    KeyCase{"Home", 4, Qt::Key_Home, Qt::NoModifier, 1},
                    KeyCase{"End", 2, Qt::Key_End, Qt::NoModifier, 5},
                    KeyCase{"CtrlPageUp", 4, Qt::Key_PageUp, Qt::ControlModifier, 1},
                    KeyCase{"CtrlPageDown", 2, Qt::Key_PageDown, Qt::ControlModifier, 5}),
    [](const testing::TestParamInfo<KeyCase> &info) { return info.param.name; });

TEST_F(PreviewWindowTest, UpAndDownScrollThePageAndTurnAtItsEnds)
{
    MemoryRowSource rows = test::twoGroups(150, 60);
    withFinishedPreview(report, rows, [&](PreviewWindow &window) {
        QScrollBar *bar = window.view()->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0) << "at page width an A4 page is taller than the window";
        window.showPage(2);
        ASSERT_EQ(bar->value(), 0);

        QTest::keyClick(window.view(), Qt::Key_Down);
        EXPECT_EQ(window.currentPage(), 2);
        EXPECT_GT(bar->value(), 0);

        bar->setValue(bar->maximum());
        QTest::keyClick(window.view(), Qt::Key_Down);
        EXPECT_EQ(window.currentPage(), 3);
        EXPECT_EQ(bar->value(), 0);

        QTest::keyClick(window.view(), Qt::Key_Up);
        EXPECT_EQ(window.currentPage(), 2);
        EXPECT_EQ(bar->value(), bar->maximum());

        QTest::keyClick(window.view(), Qt::Key_Up);
        EXPECT_EQ(window.currentPage(), 2);
        EXPECT_LT(bar->value(), bar->maximum());

        // Turning to the previous page by command or Page Up opens it at its top, as the
        // next page opens.
        bar->setValue(bar->maximum());
        window.commands().previousPage->trigger();
        EXPECT_EQ(window.currentPage(), 1);
        EXPECT_EQ(bar->value(), 0);
        window.showPage(3);
        bar->setValue(bar->maximum());
        QTest::keyClick(window.view(), Qt::Key_PageUp);
        EXPECT_EQ(window.currentPage(), 2);
        EXPECT_EQ(bar->value(), 0);
    });
}

TEST_F(PreviewWindowTest, EscClosesThePreviewAndEndsTheCall)
{
    MemoryRowSource rows = test::twoGroups(3, 2);
    withFinishedPreview(report, rows, [&](PreviewWindow &window) {
        QTest::keyClick(window.view(), Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible());
    });
    EXPECT_EQ(report.previewWindow(), nullptr);
}

TEST_F(PreviewWindowTest, ZoomCommandsFitTheWholePageThePageWidthOrShowRealSize)
{
    MemoryRowSource rows = test::twoGroups(3, 2);
    withFinishedPreview(report, rows, [&](PreviewWindow &window) {
        PageView *view = window.view();
        const QSize room = view->viewport()->size();
        const auto trigger = [&](QAction *command) {
            command->trigger();
            return view->sheetPixels();
        };

        const QSize whole = trigger(window.commands().fitPage);
        EXPECT_LE(whole.height(), room.height());
        EXPECT_NEAR(whole.height(), room.height() - 24, 1.0);
        EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);

        const QSize width = trigger(window.commands().fitWidth);
        EXPECT_NEAR(width.width(), view->viewport()->width() - 24, 1.0);

        const QSize real = trigger(window.commands().actualSize);
        EXPECT_NEAR(real.width(), 210 / 25.4 * view->logicalDpiX(), 1.0);
        EXPECT_EQ(view->zoom(), 1.0);
    });
}

// Every command has a key, named in its tooltip; the keys reach the commands from the page.
TEST_F(PreviewWindowTest, EveryCommandHasAKeyNamedInItsTooltip)
{
    MemoryRowSource rows = test::twoGroups(150, 60);
    withFinishedPreview(report, rows, [&](PreviewWindow &window) {
        const PreviewWindow::Commands &c = window.commands();
        const struct
        {
            QAction *command;
            QString tooltip;
        } cases[] = {
            {c.fitPage, "Egész oldal (Ctrl+1)"},
            {c.fitWidth, "Oldalszélesség (Ctrl+2)"},
            {c.actualSize, "Valódi méret (100%) (Ctrl+0)"},
            {c.firstPage, "Első oldal (Home, Ctrl+PgUp)"},
            {c.previousPage, "Előző oldal (PgUp)"},
            {c.nextPage, "Következő oldal (PgDown)"},
            {c.lastPage, "Utolsó oldal (End, Ctrl+PgDown)"},
            {c.goToPage, "Ugrás a megadott oldalra (Ctrl+G)"},
            {c.printerSetup, "Nyomtatóbeállítás (Ctrl+Shift+P)"},
            {c.print, "Nyomtatás (Ctrl+P)"},
            {c.savePages, "Oldalak mentése (Ctrl+S)"},
            {c.loadPages, "Mentett oldalak betöltése (Ctrl+O)"},
            {c.closePreview, "Bezárás (Esc)"},
            {c.zoomIn, "Nagyítás (Ctrl++, Ctrl+=)"},
            {c.zoomOut, "Kicsinyítés (Ctrl+-)"},
        };
        for (const auto &k : cases)
            EXPECT_EQ(k.command->toolTip().toStdString(), k.tooltip.toStdString());

        // The keys of the commands that open a window of their own, pressed on the page.
        const struct
        {
            QKeySequence key;
            const char *signalOrDialog;
        } opening[] = {{QKeySequence(Qt::CTRL | Qt::Key_P), "print"},
                       {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), "setup"}};
        int prints = 0;
        int setups = 0;
        // Only the keys are tested here: no printer installed on the machine prints or opens.
        QObject::disconnect(&window, &PreviewWindow::printRequested, nullptr, nullptr);
        QObject::disconnect(&window, &PreviewWindow::printerSetupRequested, nullptr, nullptr);
        QObject::connect(&window, &PreviewWindow::printRequested, [&] { ++prints; });
        QObject::connect(&window, &PreviewWindow::printerSetupRequested, [&] { ++setups; });
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        for (const auto &o : opening)
            QTest::keySequence(window.view(), o.key);
        EXPECT_GE(prints, 1);
        EXPECT_GE(setups, 1);
        QString asked;
        test::answerModalDuring<QInputDialog>(
            [&](QInputDialog &dialog) {
                asked = dialog.windowTitle();
                dialog.reject();
            },
            [&] { QTest::keySequence(window.view(), QKeySequence(Qt::CTRL | Qt::Key_G)); });
        EXPECT_EQ(asked, QStringLiteral("Ugrás oldalra"));
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << "again, once the question closed";
        QString saveTitle;
        test::answerModalDuring<QFileDialog>(
            [&](QFileDialog &dialog) {
                saveTitle = dialog.windowTitle();
                dialog.reject();
            },
            [&] { QTest::keySequence(window.view(), QKeySequence(Qt::CTRL | Qt::Key_S)); });
        EXPECT_EQ(saveTitle, QStringLiteral("Oldalak mentése"));
    });
}

// Ctrl with + and -, and Ctrl with the wheel, zoom in steps; the status bar shows the zoom.
TEST_F(PreviewWindowTest, ZoomStepsByKeysAndTheWheelWithThePercentageShown)
{
    MemoryRowSource rows = test::twoGroups(3, 2);
    withFinishedPreview(report, rows, [&](PreviewWindow &window) {
        PageView *view = window.view();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::keySequence(view, QKeySequence(Qt::CTRL | Qt::Key_0));
        EXPECT_EQ(view->zoom(), 1.0);
        EXPECT_TRUE(statusText(window).contains(QStringLiteral("Nagyítás: 100%")));
        QTest::keySequence(view, QKeySequence(Qt::CTRL | Qt::Key_Plus));
        EXPECT_DOUBLE_EQ(view->zoom(), 1.1);
        EXPECT_TRUE(statusText(window).contains(QStringLiteral("Nagyítás: 110%")));
        QTest::keySequence(view, QKeySequence(Qt::CTRL | Qt::Key_Minus));
        QTest::keySequence(view, QKeySequence(Qt::CTRL | Qt::Key_Minus));
        EXPECT_DOUBLE_EQ(view->zoom(), 0.9);
        const auto wheel = [&](int notches) {
            const QPoint at = view->viewport()->rect().center();
            QWheelEvent event(at, view->viewport()->mapToGlobal(at), QPoint(),
                              QPoint(0, 120 * notches), Qt::NoButton, Qt::ControlModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(view->viewport(), &event);
        };
        wheel(+2);
        EXPECT_DOUBLE_EQ(view->zoom(), 1.1);
        wheel(-1);
        EXPECT_DOUBLE_EQ(view->zoom(), 1.0);
        EXPECT_TRUE(statusText(window).contains(QStringLiteral("Nagyítás: 100%")));
        for (int i = 0; i < 30; ++i)
            view->zoomStep(+1);
        EXPECT_DOUBLE_EQ(view->zoom(), 4.0) << "the largest step";
        // From a fitted zoom between steps, the next step up.
        window.commands().fitWidth->trigger();
        const double fitted = view->zoom();
        view->zoomStep(+1);
        EXPECT_GT(view->zoom(), fitted);
    });
}

// The toolbar takes focus from the keyboard, and a screen reader is told the names of the
// toolbar, the page area and the status bar.
TEST_F(PreviewWindowTest, TheToolbarTakesKeyboardFocusAndTheAreasHaveHungarianNames)
{
    MemoryRowSource rows = test::twoGroups(150, 60);
    withFinishedPreview(report, rows, [&](PreviewWindow &window) {
        auto *bar = window.findChild<QToolBar *>();
        ASSERT_NE(bar, nullptr);
        for (QAction *command : bar->actions()) {
            if (QWidget *button = bar->widgetForAction(command);
                button && !command->isSeparator()) {
                EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus)
                    << command->objectName().toStdString();
            }
        }
        const struct
        {
            QObject *object;
            QAccessible::Role role;
            QString name;
        } cases[] = {
            {bar, QAccessible::ToolBar, "Nyomtatási kép eszköztára"},
            {window.view(), QAccessible::Client, "Oldal"},
            {window.statusBar(), QAccessible::StatusBar, "Állapotsor"},
            {bar->widgetForAction(window.commands().print), QAccessible::Button, "Nyomtatás"},
        };
        for (const auto &c : cases) {
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(c.object);
            ASSERT_NE(accessible, nullptr) << c.name.toStdString();
            EXPECT_EQ(accessible->role(), c.role) << c.name.toStdString();
            EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), c.name.toStdString());
        }
        EXPECT_EQ(QAccessible::queryAccessibleInterface(window.view())
                      ->text(QAccessible::Description)
                      .toStdString(),
                  "Oldal: 1 / 5");
    });
}

// The title names the settlement date; loaded pages name their file and the time they were
// produced, in the title and the status bar.
TEST_F(PreviewWindowTest, TheTitleNamesTheDateOrTheLoadedFileAndWhenItsPagesWereMade)
{
    const test::TempDir dir;
    const QString path = dir.file(QStringLiteral("november.vtp"));
    MemoryRowSource rows = test::twoGroups(20, 5);
    withFinishedPreview(
        report, rows,
        [&](PreviewWindow &window) {
            EXPECT_EQ(window.windowTitle().toStdString(), "Nyomtatási kép – 2026. 11. 30.");
            window.savePagesTo(path, PreviewWindow::SaveFormat::Pages);
            clock.set(clock.now().addSecs(3600));
            window.loadPagesFrom(path);
            const std::string loaded = "november.vtp, készült: 2026. 12. 18. 9:30:00";
            EXPECT_EQ(window.windowTitle().toStdString(),
                      "Nyomtatási kép – betöltött oldalak: " + loaded);
            EXPECT_TRUE(statusText(window).contains(QStringLiteral("Betöltött oldalak: ")
                                                    + QString::fromStdString(loaded)))
                << statusText(window).toStdString();
        },
        test::subtitleHook(), QDate(2026, 11, 30));
}

TEST_F(PreviewWindowTest, ThePageIsDrawnFromItsValues)
{
    MemoryRowSource rows = test::twoGroups(3, 2);
    withFinishedPreview(report, rows, [&](PreviewWindow &window) {
        window.commands().fitPage->trigger();
        PageView *view = window.view();
        const QImage shot = view->viewport()->grab().toImage();
        const double perMm = view->sheetPixels().width() / 210.0;
        const QPoint origin((view->viewport()->width() - view->sheetPixels().width()) / 2, 12);
        const auto at = [&](double xMm, double yMm) {
            return shot.pixelColor(origin + QPoint(int(xMm * perMm), int(yMm * perMm))).rgb();
        };
        // Inside the page footer's grey band, away from its texts; a white margin; the desk.
        EXPECT_EQ(at(100, 284.7), QColor(228, 228, 228).rgb());
        EXPECT_EQ(at(5, 150), QColor(Qt::white).rgb());
        EXPECT_NE(shot.pixelColor(2, 2).rgb(), QColor(Qt::white).rgb());
    });
}

TEST_F(PreviewWindowTest, SavedPagesLoadBackIntoAnotherPreviewEqualPageByPage)
{
    const test::TempDir dir;
    const QString path = dir.file(QStringLiteral("december.vtp"));
    MemoryRowSource december = test::twoGroups(100, 20);
    std::vector<Page> saved;
    withFinishedPreview(report, december, [&](PreviewWindow &window) {
        saved = window.pages().unpacked();
        window.savePagesTo(path, PreviewWindow::SaveFormat::Pages);
    });
    ASSERT_EQ(saved.size(), 3u);

    MemoryRowSource other = test::twoGroups(2, 1);
    withFinishedPreview(report, other, [&](PreviewWindow &window) {
        window.showPage(1);
        window.loadPagesFrom(path);
        EXPECT_EQ(window.pages().unpacked(), saved);
        EXPECT_EQ(window.currentPage(), 1);
        QTest::keyClick(window.view(), Qt::Key_End);
        EXPECT_EQ(window.currentPage(), 3);
    });
}

TEST_F(PreviewWindowTest, SavedPdfHoldsThePagesText)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "pdftotext, which reads the PDF back, is a Linux program; the Linux run "
                    "checks this, and scripts/wine-test compares the Windows PDF with it";
#endif
    const test::TempDir dir;
    const QString path = dir.file(QStringLiteral("lapok.pdf"));
    MemoryRowSource rows = test::twoGroups(60, 5);
    withFinishedPreview(report, rows, [&](PreviewWindow &window) {
        window.savePagesTo(path, PreviewWindow::SaveFormat::Pdf);
    });
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), path, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished());
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Végösszesen:")));
    EXPECT_TRUE(text.contains(QStringLiteral("Saját 60")));
    EXPECT_EQ(text.count(QLatin1Char('\f')), 2);
}

TEST_F(PreviewWindowTest, ACorruptFileShowsTheErrorBoxAndLeavesThePreviewAsItWas)
{
    const test::TempDir dir;
    const TextOp text{QStringLiteral("Vetrana"), FontSpec{QStringLiteral("Arial"), 14, true},
                      Qt::black, QPointF(105, 11.59), TextOp::Align::Center};
    QByteArray bytes = PageFile::serialize(PageStore({Page{QSizeF(210, 297), {text}}}));
    bytes.chop(3);
    const QString path = dir.write(QStringLiteral("csonka.vtp"), bytes);
    MemoryRowSource rows = test::twoGroups(100, 20);
    withFinishedPreview(report, rows, [&](PreviewWindow &window) {
        window.showPage(2);
        const std::vector<Page> before = window.pages().unpacked();
        const test::SeenMessage seen
            = test::acceptMessageBoxDuring([&] { window.loadPagesFrom(path); });
        EXPECT_EQ(seen.icon, QMessageBox::Critical);
        EXPECT_EQ(seen.text.toStdString(),
                  QStringLiteral("A(z) „%1” nem tölthető be: a fájl sérült.")
                      .arg(QDir::toNativeSeparators(path))
                      .toStdString());
        EXPECT_EQ(window.pages().unpacked(), before);
        EXPECT_EQ(window.currentPage(), 2);
    });
}

// A number outside the report, 0 or nothing is refused with the same message, and the
// question comes back with what was typed selected, to be typed over.
TEST_F(PreviewWindowTest, GoToPageRefusesANumberOutsideTheReportAndAsksAgain)
{
    MemoryRowSource rows = test::twoGroups(150, 60);
    withFinishedPreview(report, rows, [&](PreviewWindow &window) {
        window.showPage(2);
        const struct
        {
            QString typed;
            int expectedPage;
            bool refused;
        } cases[] = {{"4", 4, false}, {"999", 4, true}, {"0", 4, true},
                     {"", 4, true},   {"5", 5, false},  {"6", 5, true}};
        for (const auto &c : cases) {
            SCOPED_TRACE(c.typed.toStdString());
            test::MessageBoxCatcher boxes;
            QStringList labels;
            QString reopenedWith;
            QString selected;
            test::answerModalDuring<QInputDialog>(
                [&](QInputDialog &dialog) {
                    if (dialog.property("answered").toBool())
                        return;
                    dialog.setProperty("answered", true);
                    labels << dialog.labelText();
                    if (labels.size() == 1) {
                        dialog.setTextValue(c.typed);
                        dialog.accept();
                        return;
                    }
                    reopenedWith = dialog.textValue();
                    selected = dialog.findChild<QLineEdit *>()->selectedText();
                    dialog.reject();
                },
                [&] { window.commands().goToPage->trigger(); });
            EXPECT_EQ(labels.value(0), QStringLiteral("Oldalszám (1–5):"));
            EXPECT_EQ(window.currentPage(), c.expectedPage);
            if (c.refused) {
                ASSERT_EQ(boxes.boxes().size(), 1u);
                EXPECT_EQ(boxes.boxes().front().text.toStdString(),
                          QStringLiteral("Nincs ilyen oldal: „%1”. Az oldalszám 1 és 5 között "
                                         "lehet.")
                              .arg(c.typed)
                              .toStdString());
                EXPECT_EQ(labels.size(), 2) << "asked again";
                EXPECT_EQ(reopenedWith, c.typed);
                EXPECT_EQ(selected, c.typed);
            } else {
                EXPECT_TRUE(boxes.boxes().empty());
                EXPECT_EQ(labels.size(), 1);
            }
        }
    });
}

TEST_F(PreviewWindowTest, LoadedPagesMakeNoWorkbookAndTheSaveCommandSaysWhy)
{
    const test::TempDir dir;
    const QString path = dir.file(QStringLiteral("december.vtp"));
    MemoryRowSource rows = test::twoGroups(20, 5);
    withFinishedPreview(
        report, rows,
        [&](PreviewWindow &window) {
            window.savePagesTo(path, PreviewWindow::SaveFormat::Pages);
            EXPECT_EQ(window.commands().savePages->toolTip(),
                      QStringLiteral("Oldalak mentése (Ctrl+S)"));
            window.loadPagesFrom(path);
            EXPECT_TRUE(window.showsLoadedPages());
            EXPECT_TRUE(window.commands().savePages->toolTip().contains(
                QStringLiteral("munkafüzet nem készíthető")));
            const QString workbook = dir.file(QStringLiteral("december.xlsx"));
            const test::SeenMessage seen = test::acceptMessageBoxDuring(
                [&] { window.savePagesTo(workbook, PreviewWindow::SaveFormat::Workbook); });
            EXPECT_TRUE(seen.text.contains(QStringLiteral("nincsenek sorok")))
                << seen.text.toStdString();
            EXPECT_FALSE(QFile::exists(workbook));
            const QString pdf = dir.file(QStringLiteral("december.pdf"));
            window.savePagesTo(pdf, PreviewWindow::SaveFormat::Pdf);
            EXPECT_TRUE(QFile::exists(pdf));
        },
        test::subtitleHook(), QDate(2026, 12, 18));
}

struct SaveCase
{
    const char *name;
    const char *filterStart;
    const char *typed;
    const char *saved;
    QByteArray magic;
};

// The case's name, not its bytes, in the test's name.
void PrintTo(const SaveCase &c, std::ostream *out)
{
    *out << c.name;
}

class PreviewSaveDialog : public PreviewWindowTest, public testing::WithParamInterface<SaveCase>
{
};

// Answers the save dialog: picks the file type that starts so and types a name into the name
// field (on a desktop, selectFile() leaves the field alone while it has the focus).
void answerSaveDialog(QFileDialog &dialog, const QString &filterStart, const QString &typed)
{
    for (const QString &filter : dialog.nameFilters()) {
        if (filter.startsWith(filterStart))
            dialog.selectNameFilter(filter);
    }
    auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(QDir::toNativeSeparators(typed));
    QMetaObject::invokeMethod(&dialog, "accept");
}

TEST_P(PreviewSaveDialog, TheEndingTypedOrElseTheFileTypeChosenDecidesTheFormat)
{
    const test::TempDir dir;
    MemoryRowSource rows = test::twoGroups(20, 5);
    withFinishedPreview(
        report, rows,
        [&](PreviewWindow &window) {
            QStringList filters;
            bool ownDialog = false;
            test::answerModalDuring<QFileDialog>(
                [&](QFileDialog &dialog) {
                    filters = dialog.nameFilters();
                    // Windows' own dialog would append the chosen type's ending.
                    ownDialog = dialog.testOption(QFileDialog::DontUseNativeDialog);
                    answerSaveDialog(dialog, QString::fromUtf8(GetParam().filterStart),
                                     dir.file(QString::fromUtf8(GetParam().typed)));
                },
                [&] { window.commands().savePages->trigger(); });
            EXPECT_EQ(filters.size(), 3);
            EXPECT_TRUE(ownDialog);
        },
        test::subtitleHook(), QDate(2026, 12, 18));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              QStringList{QString::fromUtf8(GetParam().saved)});
    QFile saved(dir.file(QString::fromUtf8(GetParam().saved)));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << saved.fileName().toStdString();
    EXPECT_TRUE(saved.readAll().startsWith(GetParam().magic));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewSaveDialog,
    testing::Values(
        SaveCase{"Pages", "Vetrana", "december", "december.vtp", QByteArray("VTRNPAGE")},
        SaveCase{"Pdf", "PDF", "december", "december.pdf", QByteArray("%PDF")},
        SaveCase{"Workbook", "Excel", "december", "december.xlsx", QByteArray("PK")},
        SaveCase{"PdfTypedUnderPages", "Vetrana", "zaras-2026-11.pdf", "zaras-2026-11.pdf",
                 QByteArray("%PDF")},
        SaveCase{"WorkbookTypedUnderPdf", "PDF", "zaras.XLSX", "zaras.XLSX", QByteArray("PK")},
        SaveCase{"DotsButNoEnding", "PDF", "zaras-2026.11", "zaras-2026.11.pdf",
                 QByteArray("%PDF")}),
    [](const testing::TestParamInfo<SaveCase> &info) { return info.param.name; });

// The ending added from the file type still gets the question before an older file goes.
TEST_F(PreviewWindowTest, SavingOverAnOlderFileAsksFirstAndKeepsItOnNo)
{
    const test::TempDir dir;
    MemoryRowSource rows = test::twoGroups(20, 5);
    for (const char *typed : {"zaras-2026-11", "zaras-2026.11"}) {
        SCOPED_TRACE(typed);
        const QString older = dir.file(QString::fromUtf8(typed) + QStringLiteral(".pdf"));
        dir.write(QFileInfo(older).fileName(), "last month's");
        QString question;
        withFinishedPreview(
            report, rows,
            [&](PreviewWindow &window) {
                QTimer answer;
                answer.setInterval(0);
                QObject::connect(&answer, &QTimer::timeout, [&] {
                    QWidget *modal = QApplication::activeModalWidget();
                    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                        question = box->text();
                        box->button(QMessageBox::No)->click();
                    } else if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
                        if (question.isEmpty())
                            answerSaveDialog(*dialog, QStringLiteral("PDF"),
                                             dir.file(QString::fromUtf8(typed)));
                        else
                            dialog->reject();
                    }
                });
                answer.start();
                window.commands().savePages->trigger();
            },
            test::subtitleHook(), QDate(2026, 12, 18));
        EXPECT_TRUE(question.contains(QFileInfo(older).fileName())) << question.toStdString();
        QFile kept(older);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "last month's");
    }
}

TEST_F(PreviewWindowTest, TheSaveDialogOpensInTheDocumentsFolderWithANameOfTheDate)
{
    MemoryRowSource rows = test::twoGroups(20, 5);
    QString folder;
    QStringList suggested;
    withFinishedPreview(
        report, rows,
        [&](PreviewWindow &window) {
            test::answerModalDuring<QFileDialog>(
                [&](QFileDialog &dialog) {
                    folder = dialog.directory().absolutePath();
                    suggested = dialog.selectedFiles();
                    dialog.reject();
                },
                [&] { window.commands().savePages->trigger(); });
        },
        test::subtitleHook(), QDate(2026, 11, 30));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_EQ(folder, QFileInfo(documents).isDir() ? documents : QDir::homePath());
    ASSERT_EQ(suggested.size(), 1);
    EXPECT_EQ(QFileInfo(suggested.front()).fileName(), QStringLiteral("zaras-2026-11-30"));
}

} // namespace
} // namespace vetrana
