/*
 * Opens two print previews from one main window against a real database, then prints and exports
 * the older one and checks that it kept its own date and figures. A timer plays the user: its
 * ticks come in while the print command is still running and move through the steps by way of
 * three flags. finishedPreviewTitled() tells it when a preview is ready; afterwards printedText()
 * and workbookValues() read the two outputs back. The global DM has to point to the data module
 * while all this runs.
 */
#include "app/DateEdit.h"
#include "app/HandlerGuard.h"
#include "app/Main.h"
#include "data/data.h"
#include "data/scratch/ScratchFiles.h"
#include "report/preview/PreviewWindow.h"
#include "report/preview/ReportPrinter.h"
#include "tests/support/CupsServer.h"
#include "tests/support/DefaultLocale.h"
#include "tests/support/MessageBoxCatcher.h"
#include "tests/support/PgServer.h"
#include "tests/support/SpreadsheetReader.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestClock.h"

#include <QAction>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace vetrana {
namespace {

const QString queue = QStringLiteral("vetrana");

// Made after queue, whose value it needs: globals of one source file are initialised in the order
// they stand in.
const testing::Environment *const printService = test::addPdfQueueBeforeTheTests(queue);

QString printedText()
{
    const QByteArray pdf = test::CupsServer::instance().takeOutput(queue);
    const test::TempDir dir;
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"),
                 {QStringLiteral("-layout"), dir.write(QStringLiteral("job.pdf"), pdf),
                  QStringLiteral("-")});
    reader.waitForFinished();
    return QString::fromUtf8(reader.readAllStandardOutput());
}

// Every value the workbook's first sheet holds, numbers in whole digits.
QStringList workbookValues(const QString &path)
{
    const QJsonObject cells = test::readWithSpreadsheetReader(path)["cells"].toObject();
    QStringList texts;
    for (auto cell = cells.begin(); cell != cells.end(); ++cell) {
        const QJsonValue value = cell->toObject()["value"];
        // Without the 'f' format 1331834 would come out as 1.33183e+06.
        texts << (value.isDouble() ? QString::number(value.toDouble(), 'f', 0) : value.toString());
    }
    return texts;
}

// Returns nullptr until the preview is visible, has stopped producing and has a page, so the
// caller asks again on its next tick. A closed preview is no longer found.
PreviewWindow *finishedPreviewTitled(const QString &title)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *preview = qobject_cast<PreviewWindow *>(widget);
        if (preview && preview->isVisible() && preview->windowTitle() == title
            && !preview->producing() && preview->pageCount() > 0)
            return preview;
    }
    return nullptr;
}

// Two previews of two dates open side by side: the older one, printed and saved as a
// workbook after the newer one was made and closed, gives its own figures, not the rows the
// summary read last.
TEST(TwoPreviews, TheOlderOnePrintsAndExportsItsOwnRowsAndDate)
{
    test::DefaultLocale hungarian{QLocale(QLocale::Hungarian, QLocale::Hungary)};
    // Today is neither of the two dates used, so a preview that took today's date would show.
    test::TestClock clock{QDateTime(QDate(2026, 12, 18), QTime(9, 15))};
    test::PgServer &server = test::PgServer::instance();
    server.createDatabase("two_previews");
    server.loadSchema("two_previews");
    // 40 crates by mid-2025, 15 more in November 2026.
    server.exec("two_previews", R"(
        INSERT INTO mennyisegi_egyseg VALUES (1, 'db');
        INSERT INTO tetel (kod, lang_0000040e, sor2, sor3, sor4, mennyisegi_egyseg, tetel_tipus)
            VALUES (1, 'Műanyag rekesz', 'kék', '', '', 1, 6);
        INSERT INTO raktar_nevek VALUES (10, 'Saját göngyöleg', 1);
        INSERT INTO raktar_mozgas_fej VALUES (1, '2025-06-10'), (2, '2026-11-10');
        INSERT INTO raktar_mozgas (kod, tetel_kod, mennyiseg, netto_osszeg_huf, cel_raktar_kod,
                                   forras_raktar_kod, fej_kod, csak_fobizonylat_tetel)
            VALUES (1, 1, 40, 1036000, 10, 0, 1, 0), (2, 1, 15, 295834, 10, 0, 2, 0);
    )");
    const test::TempDir executableFolder;
    const test::TempDir scratchBase;
    executableFolder.write("vetrana.ini",
                           QStringLiteral("[DataBase1]\nHost=%1\nPort=%2\nDatabase=two_previews\n"
                                          "Protocol=postgresql-8\nUser=%3\nPassword=%4\n")
                               .arg(server.host())
                               .arg(server.port())
                               .arg(server.superuser(), server.superuserPassword())
                               .toUtf8());
    // Empties the queue of earlier jobs, so that printedText() gets this test's print.
    test::CupsServer::instance().takeOutput(queue);
    test::MessageBoxCatcher boxes;
    TMainForm window(executableFolder.path(), [&] { return privateFolderIn(scratchBase.path()); });
    TDM dataModule(executableFolder.path());
    DM = &dataModule;
    window.useDataModule(dataModule);
    runHandler([] { DM->DataModuleCreate(); });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QString workbook = executableFolder.file("a.xlsx");
    const QString titleA = QStringLiteral("Nyomtatási kép – 2026. 11. 30.");
    const QString titleB = QStringLiteral("Nyomtatási kép – 2025. 06. 30.");
    bool sawB = false;
    bool closedB = false;
    bool usedA = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, &window, [&] {
        PreviewWindow *a = finishedPreviewTitled(titleA);
        if (!a || usedA)
            return;
        // B is looked for before sawB is tested. On the tick after its closing it is not found any
        // more, sawB and closedB are set, and the steps reach A.
        if (PreviewWindow *b = finishedPreviewTitled(titleB)) {
            closedB = true;
            b->close();
            return;
        }
        if (!sawB) {
            // The main window stays usable beside A: a print for another date opens B.
            // From the event loop, so this watch goes on while the command runs.
            window.DateEdit1->setDate(QDate(2025, 6, 30));
            QMetaObject::invokeMethod(window.Nyomtatas, &QAction::trigger, Qt::QueuedConnection);
            // Set when B is asked for, not when it appears: the ticks until B is finished must not
            // ask for it again.
            sawB = true;
            return;
        }
        if (!closedB)
            return;
        // Set before the work, so a tick that comes in during saving or printing does nothing.
        // DateEdit1 stands at 30 June 2025 by now, so A has to have kept its own date.
        usedA = true;
        a->savePagesTo(workbook, PreviewWindow::SaveFormat::Workbook);
        a->commands().print->trigger();
        a->close();
    });
    // Has to run before the trigger below, since the steps are taken while that call is running.
    user.start(10);
    window.DateEdit1->setDate(QDate(2026, 11, 30));
    window.Nyomtatas->trigger();
    user.stop();
    ASSERT_TRUE(closedB);
    ASSERT_TRUE(usedA);
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes().front().text.toStdString();

    const QString printed = printedText();
    EXPECT_TRUE(printed.contains(QStringLiteral("Elszámolás dátum: 2026. 11. 30.")))
        << printed.toStdString();
    // 1 036 000 from June 2025 and 295 834 from November 2026 make 1 331 834; the first sum alone
    // would be B's.
    EXPECT_TRUE(printed.contains(QStringLiteral("1 331 834"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("1 036 000")));
    EXPECT_FALSE(printed.contains(QStringLiteral("2025. 06. 30.")));

    const QStringList cells = workbookValues(workbook);
    const std::string seen = cells.join(u'|').toStdString();
    EXPECT_TRUE(cells.contains(QStringLiteral("Elszámolás dátum: 2026. 11. 30."))) << seen;
    EXPECT_TRUE(cells.contains(QStringLiteral("55"))) << seen;
    EXPECT_TRUE(cells.contains(QStringLiteral("1331834"))) << seen;
    // The list's contains() compares whole cells: 40 + 15 gives 55, and a cell of just 40 would be
    // B's quantity.
    EXPECT_FALSE(cells.contains(QStringLiteral("40"))) << seen;
    EXPECT_FALSE(cells.contains(QStringLiteral("1036000"))) << seen;
    window.close();
    DM = nullptr;
}

} // namespace
} // namespace vetrana
