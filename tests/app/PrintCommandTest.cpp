/*
 * Runs the print command from end to end: reading the stock from the configured databases,
 * producing the report and showing the preview. startWith performs the start-up in its required
 * order, and the tests then trigger the command, which returns only when the preview has been
 * closed or the refresh has ended without one. Because the trigger blocks, whatever has to happen
 * meanwhile is done by timers and event filters inside its event loop. Some tests fill databases
 * on a test PostgreSQL server; others run with no database, or with one that refuses the
 * connection or never answers.
 */
#include "app/DateEdit.h"
#include "app/HandlerGuard.h"
#include "app/Main.h"
#include "app/RefreshProgress.h"
#include "data/data.h"
#include "data/local/LocalDatabase.h"
#include "data/local/LocalTable.h"
#include "data/pg/PgQuery.h"
#include "data/scratch/ScratchFiles.h"
#include "report/layout/ReportTemplate.h"
#include "report/layout/ReportTexts.h"
#include "report/preview/PreviewWindow.h"
#include "report/preview/ReportPrinter.h"
#include "tests/support/DefaultLocale.h"
#include "tests/support/MessageBoxCatcher.h"
#include "tests/support/PgServer.h"
#include "tests/support/SpreadsheetReader.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestClock.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace vetrana {
namespace {

// Closes every preview as soon as its pages are produced, keeping the texts they showed.
class PreviewCloser : public QObject
{
public:
    // A filter on the application object sees the events of all objects in the main thread, so a
    // preview is found without the test having a pointer to it.
    PreviewCloser() { QCoreApplication::instance()->installEventFilter(this); }
    ~PreviewCloser() override { QCoreApplication::instance()->removeEventFilter(this); }

    int previews = 0;
    QStringList texts;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *preview = qobject_cast<PreviewWindow *>(watched);
        // A window can receive more than one Show event. The property marks those already handled,
        // so each preview is counted once and gets one timer.
        if (preview && event->type() == QEvent::Show && !preview->property("watched").toBool()) {
            preview->setProperty("watched", true);
            ++previews;
            // A child of the preview, so the timer ends with it and cannot fire for a deleted
            // window.
            auto *poll = new QTimer(preview);
            QObject::connect(poll, &QTimer::timeout, preview, [this, preview] {
                // Pages come after the window is shown, so closing it in the filter would be too
                // early. The page count covers the moment before production has begun, when
                // producing() alone could already be false.
                if (preview->producing() || preview->pageCount() == 0)
                    return;
                // Read before closing, while the preview still has its pages.
                collectTexts(*preview);
                preview->close();
            });
            poll->start(5);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Each text operation becomes one entry, unchanged. A search with contains() therefore needs
    // the exact string as drawn, trailing blanks included.
    void collectTexts(const PreviewWindow &preview)
    {
        for (const Page &page : preview.pages().unpacked())
            for (const PageOp &op : page.ops)
                if (const auto *text = std::get_if<TextOp>(&op))
                    texts << text->text;
    }
};

// Sets up the same surroundings as a run of the program, but leaves the data module until
// startWith, so that each test can choose its settings first.
class PrintCommandTest : public ::testing::Test
{
protected:
    // DM is global and does not own the module. It is cleared here, before the members are
    // destroyed, so it never points to a deleted module.
    ~PrintCommandTest() override { DM = nullptr; }

    // The data module of the run, created from a settings file beside the executable.
    void startWith(const QByteArray &settings)
    {
        // Empty settings write no file at all, which is the case of a program that has not been
        // configured.
        if (!settings.isEmpty())
            executableFolder.write("vetrana.ini", settings);
        dataModule = std::make_unique<TDM>(executableFolder.path());
        // Has to be set before the start-up handler below, which is called through it.
        DM = dataModule.get();
        window.useDataModule(*dataModule);
        // A connection error at start-up becomes a message box here and does not leave the
        // function. A test that expects one creates its MessageBoxCatcher before calling
        // startWith.
        runHandler([] { DM->DataModuleCreate(); });
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // A settings file whose first slot is a database of the test server.
    static QByteArray settingsFor(const QString &database)
    {
        // Database, user and password are filled in by a single arg() call, so a percent sign in
        // one of them is not taken for the place of the next.
        const test::PgServer &server = test::PgServer::instance();
        return QStringLiteral("[DataBase1]\nHost=%1\nPort=%2\nDatabase=%3\n"
                              "Protocol=postgresql-8\nUser=%4\nPassword=%5\n")
            .arg(server.host())
            .arg(server.port())
            .arg(database, server.superuser(), server.superuserPassword())
            .toUtf8();
    }

    test::DefaultLocale hungarian{QLocale(QLocale::Hungarian, QLocale::Hungary)};
    test::TempDir executableFolder;
    test::TempDir scratchBase;
    test::TestClock clock{QDateTime(QDate(2026, 1, 31), QTime(9, 15))};
    TMainForm window{executableFolder.path(), [this] {
                         return privateFolderIn(scratchBase.path());
                     }};
    std::unique_ptr<TDM> dataModule;
};

TEST_F(PrintCommandTest, WithNoDatabaseConfiguredThePreviewShowsTheEmptyReport)
{
    test::MessageBoxCatcher boxes;
    PreviewCloser closer;
    startWith({});
    window.Nyomtatas->trigger();
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(closer.previews, 1);
    // The subtitle carries the date of the set clock, so the report is made for the day shown in
    // the field even with no rows to print.
    EXPECT_TRUE(closer.texts.contains(settlementSubtitle(QDate(2026, 1, 31))));
    // No override cursor may be left once the command is over, whichever way it ended.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(window.isVisible()) << "the command ends with the preview; the window stays";
}

TEST_F(PrintCommandTest, ARefreshErrorIsShownAndOpensNoPreview)
{
    test::MessageBoxCatcher boxes;
    PreviewCloser closer;
    // Nothing listens on port 1, so the connection is refused at once.
    startWith("[DataBase1]\nHost=127.0.0.1\nPort=1\nDatabase=nincs\nProtocol=postgresql-8\n"
              "User=senki\n");
    ASSERT_EQ(boxes.boxes().size(), 1u) << "the start-up error";
    window.Nyomtatas->trigger();
    // One box from the start-up and one from the print command, which tries the connection again.
    ASSERT_EQ(boxes.boxes().size(), 2u);
    // Only the beginning is compared, since the rest describes the particular connection failure.
    EXPECT_TRUE(boxes.boxes().back().text.startsWith("SQL Error: "));
    EXPECT_EQ(boxes.boxes().back().icon, QMessageBox::Critical);
    EXPECT_EQ(closer.previews, 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the busy cursor goes with the error";
}

TEST_F(PrintCommandTest, MegseEndsTheWaitForAHungDatabaseAtOnceWritesNothingAndOpensNoPreview)
{
    test::PgServer &server = test::PgServer::instance();
    const QString hung = QStringLiteral("print_hung");
    server.createHungStockDatabase(hung);
    test::MessageBoxCatcher boxes;
    PreviewCloser closer;
    startWith(settingsFor(hung));

    QString line;
    int progressWindows = 0;
    bool painted = false;
    bool enterKeptItWaiting = false;
    bool readAs = false;
    QString lineAfterASecond;
    bool waitedSeconds = false;
    // While the refresh waits: the window still paints, a second print does nothing, and
    // Esc (Mégse) ends it once the database is being asked.
    auto *watch = new QTimer(&window);
    // The trigger further down does not return while the refresh waits, so these checks run from a
    // timer inside its event loop and leave their results in the variables above.
    QObject::connect(watch, &QTimer::timeout, [&] {
        auto *progress = window.findChild<RefreshProgress *>();
        // Until the line for slot 1 speaks of the query, the database is not yet being asked and
        // it is too early to cancel.
        if (!progress || !progress->lineText(1).contains(QStringLiteral("lekérdezés")))
            return;
        // Stopped first, because qWaitFor below runs the event loop again and the timer would
        // otherwise start the whole check a second time inside itself.
        watch->stop();
        line = progress->lineText(1);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(progress);
        readAs = accessible->role() == QAccessible::Dialog
            && accessible->text(QAccessible::Name) == QStringLiteral("Frissítés");
        painted = !window.grab().isNull();
        // Given from within the running command. It must return without a second progress window,
        // which the count on the next line shows.
        window.Nyomtatas->trigger();
        progressWindows = int(window.findChildren<RefreshProgress *>().size());
        // An impatient Enter does not throw the refresh away; the wait is counted in seconds.
        QTest::keyClick(progress, Qt::Key_Return);
        // A cancel button that is still enabled on a visible window means that Enter did not press
        // it.
        enterKeptItWaiting = progress->cancelButton()->isEnabled() && progress->isVisible();
        // The seconds appear only after a while, so the check waits up to ten seconds for the line
        // to end in them.
        waitedSeconds
            = QTest::qWaitFor([&] { return progress->lineText(1).endsWith(" mp"); }, 10000);
        lineAfterASecond = progress->lineText(1);
        // Has to come last: it ends the refresh and lets the trigger outside return.
        QTest::keyClick(progress, Qt::Key_Escape);
    });
    watch->start(20);
    QElapsedTimer waited;
    waited.start();
    window.Nyomtatas->trigger();
    // A wide limit that leaves room for the wait of up to ten seconds above; a command still
    // hanging on the database would exceed it.
    EXPECT_LT(waited.elapsed(), 30000);

    EXPECT_EQ(line, "DataBase1 (" + server.host() + " / print_hung): lekérdezés...");
    EXPECT_TRUE(enterKeptItWaiting);
    EXPECT_TRUE(readAs) << "a screen reader reads a dialog named Frissítés";
    EXPECT_TRUE(waitedSeconds);
    // The waiting time is added behind the unchanged line, after a dash.
    EXPECT_TRUE(lineAfterASecond.startsWith(line + " – ")) << lineAfterASecond.toStdString();
    EXPECT_TRUE(lineAfterASecond.endsWith(" mp")) << lineAfterASecond.toStdString();
    EXPECT_TRUE(painted);
    EXPECT_EQ(progressWindows, 1);
    // Cancelling is no error, so no box appears.
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(closer.previews, 0);
    // The progress window must be deleted and not merely hidden, or a later search by type would
    // find it.
    EXPECT_EQ(window.findChild<RefreshProgress *>(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(window.Table_temp->active());
}

TEST_F(PrintCommandTest, PrintsTheStockOfTheDateInTheDateField)
{
    test::PgServer &server = test::PgServer::instance();
    server.createDatabase("app_print");
    server.loadSchema("app_print");
    // Two movements into the same store: 40 pieces on 10 January and 5 on 10 February. The stock
    // of a day adds up what has arrived by then: nothing on 9 January, 40 on 31 January and 40 + 5
    // = 45 on 28 February.
    server.exec("app_print", R"(
        INSERT INTO mennyisegi_egyseg VALUES (1, 'db');
        INSERT INTO tetel (kod, lang_0000040e, sor2, sor3, sor4, mennyisegi_egyseg, tetel_tipus)
            VALUES (1, 'Műanyag rekesz', 'kék', '', '', 1, 6);
        INSERT INTO raktar_nevek VALUES (10, 'Saját göngyöleg', 1);
        INSERT INTO raktar_mozgas_fej VALUES (1, '2026-01-10'), (2, '2026-02-10');
        INSERT INTO raktar_mozgas (kod, tetel_kod, mennyiseg, netto_osszeg_huf, cel_raktar_kod,
                                   forras_raktar_kod, fej_kod, csak_fobizonylat_tetel)
            VALUES (1, 1, 40, 100000, 10, 0, 1, 0), (2, 1, 5, 12500, 10, 0, 2, 0);
    )");
    test::MessageBoxCatcher boxes;
    startWith(settingsFor("app_print"));
    ASSERT_TRUE(boxes.boxes().empty());

    const struct
    {
        QDate shown;
        QDate selected;
        QString quantity; // empty: the item has no stock on that day
    } cases[] = {
        {QDate(2026, 1, 31), QDate(2026, 1, 31), "40"}, // today, as the window shows it first
        {QDate(2026, 2, 28), QDate(2026, 2, 28), "45"},
        {QDate(2026, 1, 9), QDate(2026, 1, 9), ""},
    };
    for (const auto &c : cases) {
        const std::string when = c.selected.toString(Qt::ISODate).toStdString();
        window.DateEdit1->setDate(c.shown);
        // A new one for each date, so its texts come from this preview alone.
        PreviewCloser closer;
        window.Nyomtatas->trigger();
        EXPECT_TRUE(boxes.boxes().empty()) << when;
        // Both queries must get the same date, or the report would mix two days.
        EXPECT_EQ(window.ZQuery1->paramDate("datum"), c.selected) << when;
        EXPECT_EQ(window.ZQuery2->paramDate("datum"), c.selected) << when;
        EXPECT_EQ(closer.previews, 1) << when;
        EXPECT_TRUE(closer.texts.contains(settlementSubtitle(c.selected))) << when;
        const QString texts = closer.texts.join('|');
        // The name is joined to sor2, sor3 and sor4 with a blank before each. The last two are
        // empty here, which leaves the two blanks at the end. The line has to be missing on the
        // day without stock.
        EXPECT_EQ(closer.texts.contains("Műanyag rekesz kék  "), !c.quantity.isEmpty())
            << when << " " << texts.toStdString();
        if (!c.quantity.isEmpty()) {
            EXPECT_TRUE(closer.texts.contains(c.quantity)) << when << " " << texts.toStdString();
        }
    }
}

// A blank field or a day the calendar lacks would print a report of 30 December 1899 with
// nothing in it, as if all were well: the command refuses it, refreshes nothing and opens no
// preview, whether Nyomtatás is pressed or Enter in the field.
TEST_F(PrintCommandTest, ABlankOrImpossibleDateIsRefusedAndNothingIsRefreshedOrPrinted)
{
    test::PgServer &server = test::PgServer::instance();
    server.createDatabase("app_refused");
    server.loadSchema("app_refused");
    startWith(settingsFor("app_refused"));
    // The field's own layout, as the locale gives it ("2026.01.31" under hu_HU).
    const QString example = window.DateEdit1->layout().text(QDate(2026, 1, 31));
    const QString tail
        = "Írja be a dátumot (például " + example + "), vagy válassza ki a naptárból (Alt+Le)";
    // Nothing typed, a complete date that does not exist (30 February) and a date broken off after
    // the year. The first gets a message of its own; the other two share one that quotes the
    // field.
    const struct
    {
        const char *typed;
        bool blank;
    } cases[] = {{"", true}, {"20260230", false}, {"2026", false}};
    for (const auto &c : cases) {
        for (const bool byEnter : {false, true}) {
            SCOPED_TRACE(std::string(c.typed) + (byEnter ? " Enter" : " Nyomtatás"));
            test::MessageBoxCatcher boxes;
            PreviewCloser closer;
            // Clearing and moving the cursor to the start makes the typed digits fill the layout
            // from its first place.
            window.DateEdit1->clear();
            window.DateEdit1->setFocus();
            window.DateEdit1->setCursorPosition(0);
            QTest::keyClicks(window.DateEdit1, QString::fromLatin1(c.typed));
            if (byEnter)
                QTest::keyClick(window.DateEdit1, Qt::Key_Return);
            else
                window.Nyomtatas->trigger();
            // Quotes what the field displays after typing, without the blanks at either end, so
            // the test does not fix how an unfinished date looks.
            const QString message = c.blank ? "Nincs megadva az elszámolás dátuma. " + tail
                                            : "Az elszámolás dátuma nem érvényes dátum: „"
                    + window.DateEdit1->displayText().trimmed() + "”. " + tail;
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes().front().text.toStdString(), message.toStdString());
            EXPECT_EQ(boxes.boxes().front().icon, QMessageBox::Critical);
            EXPECT_EQ(closer.previews, 0);
            // A parameter without a value shows that no pass so far, including the earlier ones on
            // this window, has started a refresh.
            EXPECT_FALSE(window.ZQuery1->paramDate("datum").has_value()) << "nothing refreshed";
        }
    }
}

TEST_F(PrintCommandTest, TheWorkbookSavedFromThePreviewSplitsTheRowsByDatabase)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the workbook is read back by Python's openpyxl, a Linux program here; the "
                    "Linux run checks this";
#endif
    test::PgServer &server = test::PgServer::instance();
    server.createDatabase("app_breakdown");
    server.loadSchema("app_breakdown");
    // The amount has a fraction, so a workbook holding rounded figures would fail the comparison
    // below.
    server.exec("app_breakdown", R"(
        INSERT INTO mennyisegi_egyseg VALUES (1, 'db');
        INSERT INTO tetel (kod, lang_0000040e, sor2, sor3, sor4, mennyisegi_egyseg, tetel_tipus)
            VALUES (1, 'Műanyag rekesz', 'kék', '', '', 1, 6);
        INSERT INTO raktar_nevek VALUES (10, 'Saját göngyöleg', 1);
        INSERT INTO raktar_mozgas_fej VALUES (1, '2026-01-10');
        INSERT INTO raktar_mozgas (kod, tetel_kod, mennyiseg, netto_osszeg_huf, cel_raktar_kod,
                                   forras_raktar_kod, fej_kod, csak_fobizonylat_tetel)
            VALUES (1, 1, 40, 100000.5, 10, 0, 1, 0);
    )");
    test::MessageBoxCatcher boxes;
    startWith(settingsFor("app_breakdown"));
    const QString path = executableFolder.file("zaras.xlsx");
    QTimer saveThenClose;
    // With an interval of zero it looks again at each turn of the event loop until the preview
    // exists and its pages are complete. No PreviewCloser is used here, as it could close the
    // preview before it is saved.
    QObject::connect(&saveThenClose, &QTimer::timeout, &window, [&] {
        PreviewWindow *preview = window.QuickRep1->previewWindow();
        if (!preview || preview->producing())
            return;
        // Stopped before saving, so that an event loop run by the save cannot start another one.
        saveThenClose.stop();
        preview->savePagesTo(path, PreviewWindow::SaveFormat::Workbook);
        preview->close();
    });
    saveThenClose.start(0);
    window.Nyomtatas->trigger();
    EXPECT_TRUE(boxes.boxes().empty());

    const QJsonObject cells
        = test::readWithSpreadsheetReader(path, QStringLiteral("Adatbázisonként"))["cells"]
              .toObject();
    // A cell that is missing yields an empty string or 0 and so fails its comparison without
    // further checks.
    const auto value = [&](const char *reference) -> QJsonValue {
        return cells[QLatin1String(reference)].toObject()["value"];
    };
    EXPECT_EQ(value("C1").toString(),
              QStringLiteral("DataBase1 (%1 / app_breakdown): Készlet").arg(server.host()));
    EXPECT_EQ(value("A3").toString(), QStringLiteral("Műanyag rekesz kék"));
    EXPECT_EQ(value("C3").toDouble(), 40);
    // With one database and one item, the same amount of 100000.5 is expected in D3, F3 and F5.
    EXPECT_EQ(value("D3").toDouble(), 100000.5);
    EXPECT_EQ(value("F3").toDouble(), 100000.5);
    EXPECT_EQ(value("F5").toDouble(), 100000.5);
}

TEST_F(PrintCommandTest, EnterInTheDateFieldPrintsTheDateTyped)
{
    startWith({});
    PreviewCloser closer;
    window.DateEdit1->clear();
    window.DateEdit1->setCursorPosition(0);
    QTest::keyClicks(window.DateEdit1, QStringLiteral("20261130"));
    // Enter on the number pad is a key of its own in Qt, separate from the Return key used in the
    // test above. The typed day differs from the clock's, so the subtitle proves that the typed
    // one was printed.
    QTest::keyClick(window.DateEdit1, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(closer.previews, 1);
    EXPECT_TRUE(closer.texts.contains(settlementSubtitle(QDate(2026, 11, 30))));
}

TEST_F(PrintCommandTest, PrintGivenAgainWhilePagesAreProducedLeavesTheProductionAlone)
{
    test::PgServer &server = test::PgServer::instance();
    server.createDatabase("app_again");
    server.loadSchema("app_again");
    // 150 items of 1 000 Ft each: several pages, so the production is still running when the
    // command is given again.
    server.exec("app_again", R"(
        INSERT INTO mennyisegi_egyseg VALUES (1, 'db');
        INSERT INTO tetel (kod, lang_0000040e, mennyisegi_egyseg, tetel_tipus)
            SELECT n, 'Rekesz ' || lpad(n::text, 3, '0'), 1, 6 FROM generate_series(1, 150) n;
        INSERT INTO raktar_nevek VALUES (10, 'Saját göngyöleg', 1);
        INSERT INTO raktar_mozgas_fej VALUES (1, '2026-01-10');
        INSERT INTO raktar_mozgas (kod, tetel_kod, mennyiseg, netto_osszeg_huf, cel_raktar_kod,
                                   forras_raktar_kod, fej_kod, csak_fobizonylat_tetel)
            SELECT n, n, 1, 1000, 10, 0, 1, 0 FROM generate_series(1, 150) n;
    )");
    startWith(settingsFor("app_again"));

    bool givenWhileProducing = false;
    PreviewCloser closer;
    QTimer again;
    // Fires at each turn of the event loop during the outer print command and acts once a preview
    // has a page but is not finished.
    QObject::connect(&again, &QTimer::timeout, &window, [&] {
        const auto previews = QApplication::topLevelWidgets();
        for (QWidget *widget : previews) {
            auto *preview = qobject_cast<PreviewWindow *>(widget);
            if (preview && preview->producing() && preview->pageCount() > 0) {
                // Stopped before the command is given again, as that may run the event loop and
                // bring the timer back here.
                again.stop();
                givenWhileProducing = true;
                window.Nyomtatas->trigger();
            }
        }
    });
    again.start(0);
    window.Nyomtatas->trigger();

    // Without this the test could pass with the second command never given.
    ASSERT_TRUE(givenWhileProducing);
    EXPECT_EQ(closer.previews, 1);
    // A production started anew or run twice would draw the grand total again.
    EXPECT_EQ(closer.texts.count("Végösszesen:"), 1);
    // 150 items of 1000 each make 150 000, with a no-break space between the thousands.
    EXPECT_TRUE(closer.texts.contains(QString("150\u00a0000"))) << "every row counted once";
    // The three blanks come from sor2, sor3 and sor4, which are not filled in.
    EXPECT_EQ(closer.texts.count("Rekesz 001   "), 1);
}

TEST_F(PrintCommandTest, AFolderThatCannotHoldTheScratchFilesIsReportedAndTheWindowStillOpens)
{
    // A plain file where a folder is expected, so the scratch folder below it cannot be made on
    // any system.
    const QString notAFolder = scratchBase.write("file", "x");
    TMainForm broken(executableFolder.path(), [&] { return privateFolderIn(notAFolder); });
    // Created after the window and still in time: the folder is asked for when the window is
    // shown, not when it is built.
    test::MessageBoxCatcher boxes;
    broken.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&broken));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    // The system's own text for the failure follows in brackets; each system has its own.
    const QString text = boxes.boxes().front().text;
    EXPECT_TRUE(text.startsWith("A munkafájlok mappája nem használható: "
                                + QDir::toNativeSeparators(notAFolder + "/vetrana") + " ("))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(")")) << text.toStdString();
    EXPECT_EQ(broken.DateEdit1->date(), QDate(1899, 12, 30)) << "the later steps are skipped";
    broken.close();
    // Closing after a failed start must leave alone what stands in the folder's place.
    EXPECT_TRUE(QFileInfo(notAFolder).isFile());
}

TEST_F(PrintCommandTest, ASecondCopyOnTheSameFolderLeavesTheFirstCopysFilesAlone)
{
    startWith({});
    const QString table = window.WinDir + "vetrana.db";
    ASSERT_TRUE(QFileInfo::exists(table));

    // Counts only the boxes of the second copy, as the first has already started.
    test::MessageBoxCatcher boxes;
    {
        // Gets the same scratch folder as the fixture's window, which stays open and keeps it in
        // use.
        TMainForm second(executableFolder.path(),
                         [this] { return privateFolderIn(scratchBase.path()); });
        second.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
        EXPECT_EQ(boxes.boxes().size(), 1u) << "the folder is in use";
        second.DateEdit1->setDate(QDate(2026, 1, 31)); // the failed show left it blank
        second.Nyomtatas->trigger();
        ASSERT_EQ(boxes.boxes().size(), 2u);
        EXPECT_TRUE(boxes.boxes().back().text.startsWith(
            QStringLiteral("A program egy másik példánya már használja a munkafájlokat")))
            << "not that the database is not open: " << boxes.boxes().back().text.toStdString();
        // Closing normally removes the scratch files. This copy never took the folder over, so the
        // files of the first must survive, as the check after the block shows.
        second.close();
    }
    EXPECT_TRUE(QFileInfo::exists(table));
    PreviewCloser closer;
    window.Nyomtatas->trigger();
    EXPECT_EQ(closer.previews, 1) << "the first copy goes on working";
    // Still the two boxes of the second copy; printing from the first adds none.
    EXPECT_EQ(boxes.boxes().size(), 2u);
}

} // namespace
} // namespace vetrana
