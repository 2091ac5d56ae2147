#include "app/ActionToolBar.h"
#include "app/DateEdit.h"
#include "app/Main.h"
#include "app/Panel.h"
#include "app/QtTranslations.h"
#include "data/data.h"
#include "data/local/LocalDatabase.h"
#include "data/local/LocalTable.h"
#include "data/pg/PgQuery.h"
#include "data/platform/FolderLock.h"
#include "data/scratch/ScratchFiles.h"
#include "report/preview/ReportPrinter.h"
#include "report/summary/SummaryQuery.h"
#include "tests/support/DefaultLocale.h"
#include "tests/support/MessageBoxCatcher.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestClock.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

namespace vetrana {
namespace {

// Takes the place of the desktop's viewer for local files.
class ViewerStandIn : public QObject
{
    Q_OBJECT

public:
    // The handler is registered for the whole process and called by slot name, so open() has to
    // stay a slot of a Q_OBJECT class under exactly this name. While the object lives, file links
    // opened through QDesktopServices arrive in its list and no program is started.
    ViewerStandIn() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // Gives file links back to the desktop; the last part of the help test relies on that.
    ~ViewerStandIn() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl &url) { opened << url; }
};

// Members are built in the order declared and destroyed in reverse. The locale and the clock are
// therefore in place before the window is made, and the window is gone before the data module and
// the folders are.
class MainWindowTest : public ::testing::Test
{
protected:
    // A failed assertion in here ends only this helper; the test that called it goes on.
    void showWindow()
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // A point given in client-area coordinates, as the window's measures are.
    static QPoint client(int x, int y)
    {
        return QPoint(TMainForm::BorderWidth + x, TMainForm::BorderWidth + y);
    }

    test::DefaultLocale hungarian{QLocale(QLocale::Hungarian, QLocale::Hungary)};
    test::TempDir executableFolder;
    test::TempDir scratchBase;
    // One second before midnight on the last day of a month: a time rounded up would show 1
    // February, and one taken from the real clock some other day.
    test::TestClock clock{QDateTime(QDate(2026, 1, 31), QTime(23, 59, 59))};
    TDM dataModule{executableFolder.path()};
    TMainForm window{executableFolder.path(), [this] {
                         return privateFolderIn(scratchBase.path());
                     }};
};

TEST_F(MainWindowTest, HasTheRunTimeSizeInsideAnEightPixelBorderAndCannotBeResized)
{
    showWindow();
    // The outer size is the client area plus the border on both sides: 397 + 2 * 8 = 413 wide and
    // 141 + 2 * 8 = 157 high. Equal minimum and maximum sizes are what keeps the window from being
    // resized.
    EXPECT_EQ(window.clientArea(), QRect(client(0, 0), QSize(397, 141)));
    EXPECT_EQ(window.size(), QSize(413, 157));
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(window.windowTitle(), "Vetrana");
}

TEST_F(MainWindowTest, PlacesEveryControlWhereTheLayoutSays)
{
    showWindow();
    // The first three lie directly in the window, so their positions include the border; the rest
    // count from the panel that holds them. Down the client area the strip takes 0 to 30, the date
    // panel 34 to 105 and the bar 112 to 141. The two toolbars share the full width of the bar:
    // 153 + 244 = 397.
    const struct
    {
        QWidget *control;
        QRect geometry; // in its parent's coordinates
    } cases[] = {
        {window.PanelFej, QRect(client(0, 0), QSize(397, 30))},
        {window.Panel1, QRect(client(0, 34), QSize(397, 71))},
        {window.DBNavPanel, QRect(client(0, 112), QSize(397, 29))},
        {window.DateEdit1, QRect(152, 21, 109, 25)},
        {window.ActionToolBar1, QRect(0, 0, 153, 29)},
        {window.ActionToolBar2, QRect(153, 0, 244, 29)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.control->geometry(), c.geometry) << c.control->objectName().toStdString();
    EXPECT_EQ(window.Label1->pos(), QPoint(34, 29));
    EXPECT_EQ(window.Label1->parentWidget(), window.Panel1);
    EXPECT_EQ(window.DateEdit1->parentWidget(), window.Panel1);
}

TEST_F(MainWindowTest, PaintsTheBorderStripDatePanelAndCommandBarInTheirColours)
{
    window.useDataModule(dataModule);
    showWindow();
    // grab() renders the widget itself, so other windows on the screen cannot get into the
    // picture.
    const QImage shot = window.grab().toImage();
    // The points below are pixels of an unscaled picture. On a screen with a scale factor of 2 the
    // image would be 826 by 314 and each point would hit something else, so the test stops here.
    ASSERT_EQ(shot.size(), QSize(413, 157));
    // The button's geometry counts from its toolbar; mapTo moves it to the window's coordinates,
    // which are those of the picture.
    const QRect print = window.ActionToolBar1->button(window.Nyomtatas)
                            ->geometry()
                            .translated(window.ActionToolBar1->mapTo(&window, QPoint(0, 0)));
    // Each point is chosen to miss text and glyphs. The bar ends at 8 + 141 = 149, so y = 153 is
    // border; client y = 32 falls in the gap between 30 and 34, and client x = 145 is still inside
    // the left toolbar, which ends at 153.
    const struct
    {
        const char *what;
        QPoint at;
        QColor color;
    } cases[] = {
        {"border", QPoint(3, 3), QColor(116, 164, 192)},
        {"border below the bar", QPoint(200, 153), QColor(116, 164, 192)},
        {"gap under the strip", client(200, 32), QColor(116, 164, 192)},
        {"gap over the bar", client(200, 108), QColor(116, 164, 192)},
        {"title strip", client(5, 5), QColor(84, 132, 180)},
        {"title strip's right end", client(390, 25), QColor(84, 132, 180)},
        {"date panel", client(300, 50), QColor(65, 89, 148)},
        {"date panel left of the label", client(10, 60), QColor(65, 89, 148)},
        {"empty toolbar space", client(145, 112 + 14), QColor(242, 242, 242)},
        {"empty space of the right toolbar", client(160, 112 + 14), QColor(242, 242, 242)},
        {"print button face", print.topLeft() + QPoint(1, 1), QColor(64, 100, 149)},
    };
    // Compared as opaque 8-bit values, so the alpha channel plays no part.
    for (const auto &c : cases)
        EXPECT_EQ(shot.pixelColor(c.at).rgb(), c.color.rgb()) << c.what;

    // Two bevels of one pixel each lie inside each other. A lowered one is dark on top and light
    // at the bottom, a raised one the other way round, which gives dark, light at the top edge and
    // dark, light again at the bottom. The panel covers client rows 34 to 104 (34 + 71 - 1).
    const QRgb light = window.Panel1->palette().color(QPalette::Light).rgb();
    const QRgb shadow = window.Panel1->palette().color(QPalette::Dark).rgb();
    EXPECT_EQ(shot.pixelColor(client(100, 34)).rgb(), shadow) << "lowered outer bevel, top edge";
    EXPECT_EQ(shot.pixelColor(client(100, 35)).rgb(), light) << "raised inner bevel, top edge";
    EXPECT_EQ(shot.pixelColor(client(100, 103)).rgb(), shadow) << "raised inner bevel, bottom edge";
    EXPECT_EQ(shot.pixelColor(client(100, 104)).rgb(), light) << "lowered outer bevel, bottom edge";
}

TEST_F(MainWindowTest, ShowsItsCaptionsAndCommands)
{
    showWindow();
    EXPECT_EQ(window.PanelFej->caption(), "Vetrana");
    EXPECT_EQ(window.PanelFej->font().pixelSize(), 19);
    EXPECT_TRUE(window.PanelFej->font().bold());
    EXPECT_EQ(window.Label1->text(), "Elszámolás dátuma:");
    EXPECT_TRUE(window.Label1->font().bold());
    EXPECT_EQ(window.DateEdit1->font().pixelSize(), 16);

    const struct
    {
        QAction *action;
        const char *name;
        QString caption;
    } actions[] = {
        {window.Nyomtatas, "Nyomtatas", "Nyomtatás"},
        {window.Segitseg, "Segitseg", "Segítség"},
        {window.Kilep, "Kilep", "Kilépés"},
        {window.Frissit, "Frissit", "Frissít"},
    };
    for (const auto &a : actions) {
        EXPECT_EQ(a.action->objectName(), a.name);
        EXPECT_EQ(a.action->text(), a.caption) << a.name;
        EXPECT_EQ(a.action->parent(), window.ActionManager4) << a.name;
        // The lookup by name only works while the action is a child of the manager and its object
        // name matches.
        EXPECT_EQ(window.ActionManager4->findChild<QAction *>(a.name), a.action);
    }

    const QList<QAction *> left = window.ActionToolBar1->actions();
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(left[0], window.Nyomtatas);
    // The separator counts as an action of the toolbar, hence two actions for a single button.
    EXPECT_TRUE(left[1]->isSeparator());
    EXPECT_EQ(window.ActionToolBar1->button(window.Nyomtatas)->text(), "Nyomtatás");

    QToolButton *help = window.ActionToolBar2->button(window.Segitseg);
    QToolButton *exit = window.ActionToolBar2->button(window.Kilep);
    ASSERT_NE(help, nullptr);
    ASSERT_NE(exit, nullptr);
    // The ampersand marks the Alt key and belongs to the button alone: the action's own text,
    // checked above, has none. The print button carries no such mark.
    EXPECT_EQ(help->text(), "&Segítség");
    EXPECT_EQ(exit->text(), "&Kilépés");
    EXPECT_LT(help->geometry().right(), exit->geometry().left()) << "Segítség left of Kilépés";
    // right() is the last pixel inside the button, so a bar 244 wide ends at pixel 243 and the
    // limit of 242 allows a gap of one pixel.
    EXPECT_GE(exit->geometry().right(), window.ActionToolBar2->width() - 2)
        << "Kilépés at the far right";
    // Two actions, both accounted for above, so Frissít has no button on this bar.
    EXPECT_EQ(window.ActionToolBar2->actions().size(), 2);
    for (QToolButton *button : {help, exit, window.ActionToolBar1->button(window.Nyomtatas)}) {
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        EXPECT_TRUE(button->font().bold());
        EXPECT_EQ(button->font().pixelSize(), 11);
    }
}

TEST_F(MainWindowTest, OwnsTheQueriesTablesAndReportUnderTheirNames)
{
    const struct
    {
        const char *name;
        QObject *component;
    } cases[] = {
        {"ZQuery1", window.ZQuery1},
        {"ZQuery2", window.ZQuery2},
        {"Database_temp", window.Database_temp},
        {"Table_temp", window.Table_temp},
        {"Query_ossz", window.Query_ossz},
        {"QuickRep1", window.QuickRep1},
    };
    // Only direct children count: each component must have the window itself as parent, which is
    // also what deletes it together with the window.
    for (const auto &c : cases)
        EXPECT_EQ(window.findChild<QObject *>(c.name, Qt::FindDirectChildrenOnly), c.component)
            << c.name;
    window.useDataModule(dataModule);
    // Both queries run on the connection of slot 1 until something else is set.
    EXPECT_EQ(window.ZQuery1->connection(), dataModule.connection(1));
    EXPECT_EQ(window.ZQuery2->connection(), dataModule.connection(1));
}

TEST_F(MainWindowTest, CommandsTakeTheIconsOfTheDataModulesList)
{
    window.useDataModule(dataModule);
    for (QAction *action : {window.Nyomtatas, window.Segitseg, window.Kilep, window.Frissit}) {
        const QImage icon = action->icon().pixmap(16, 16).toImage();
        ASSERT_FALSE(icon.isNull()) << action->objectName().toStdString();
        const QColor rim = icon.pixelColor(8, 2); // the round blue button behind the glyph
        // A margin and no exact shade, so that a grey or white icon fails while smoothing at the
        // edge does no harm.
        EXPECT_GT(rim.blue(), rim.red() + 40) << action->objectName().toStdString();
        EXPECT_EQ(icon.pixelColor(0, 0).alpha(), 0) << "round, so the corners stay clear";
    }
}

TEST_F(MainWindowTest, TheDateFieldShowsTodayWhenTheWindowIsShown)
{
    // 30 December 1899 is what the field returns while it is blank.
    EXPECT_EQ(window.DateEdit1->date(), QDate(1899, 12, 30)) << "blank until shown";
    showWindow();
    EXPECT_EQ(window.DateEdit1->date(), QDate(2026, 1, 31));
    EXPECT_EQ(window.DateEdit1->displayText(), "2026.01.31");
}

TEST_F(MainWindowTest, TheWholeDateShowsInTheDateField)
{
    showWindow();
    DateEdit &field = *window.DateEdit1;
    field.setDate(QDate(2026, 12, 18));
    // Without focus there is no caret or selection in the picture, so the two pictures can differ
    // only if the text has moved.
    field.clearFocus();
    field.setCursorPosition(0);
    const QImage atStart = field.grab().toImage();
    // A line edit scrolls to keep its cursor in view. If the date is wider than the field, the
    // picture with the cursor at the end is shifted against the one with it at the start.
    field.setCursorPosition(field.text().size());
    EXPECT_EQ(field.grab().toImage(), atStart)
        << "the field scrolls, so part of the date is hidden";
    EXPECT_EQ(field.font().pixelSize(), 16);
}

// Help that cannot be shown says so, naming the file, rather than doing nothing.
TEST_F(MainWindowTest, HelpOpensTheDocumentBesideTheExecutableOrSaysWhyNot)
{
    // The message shows the path with the separators of the system, so the expected text needs the
    // same form.
    const QString help = QDir::toNativeSeparators(executableFolder.file("help.html"));
    showWindow();
    {
        ViewerStandIn viewer;
        test::MessageBoxCatcher boxes;
        window.Segitseg->trigger();
        EXPECT_TRUE(viewer.opened.isEmpty());
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(
            boxes.boxes().front().text.toStdString(),
            ("A súgó nem nyitható meg: a(z) „" + help + "” fájl nem található.").toStdString());

        // The file is looked for at each command, so a document that appears while the window is
        // open is found by the next press.
        executableFolder.write("help.html", "<html></html>");
        window.Segitseg->trigger();
        ASSERT_EQ(viewer.opened.size(), 1);
        EXPECT_EQ(viewer.opened[0], QUrl::fromLocalFile(executableFolder.file("help.html")));
        // Still the one box from the first press; opening the document adds none.
        EXPECT_EQ(boxes.boxes().size(), 1u);
    }
#ifndef Q_OS_WIN
    // No program takes the file: the desktop's opener (xdg-open) is not found.
    const QByteArray path = qgetenv("PATH");
    // The handler is gone with the block above, and help.html still exists, so the command gets as
    // far as looking for a program and fails there.
    qputenv("PATH", "");
    test::MessageBoxCatcher boxes;
    window.Segitseg->trigger();
    // Restored before the assertion: a failure there leaves the test at once and would leave later
    // tests in this process without a PATH.
    qputenv("PATH", path);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes().front().text.toStdString(),
              ("A súgó nem nyitható meg: a(z) „" + help
               + "” fájlt egy program sem jeleníti meg. Nyissa meg egy böngészővel.")
                  .toStdString());
#endif
}

TEST_F(MainWindowTest, AltKeysPressTheHelpAndExitButtons)
{
    // Needed so that Alt+S reaches the viewer; with no document the command would show a message
    // box.
    executableFolder.write("help.html", "<html></html>");
    ViewerStandIn viewer;
    showWindow();
    window.activateWindow();
    // Shortcuts go only to the active window, so keys sent earlier would be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSignalSpy closed(&window, &TMainForm::closed);

    // A mnemonic presses its button as a click does, with the release a moment later.
    QTest::keyClick(&window, Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewer.opened.size() == 1; }));
    QTest::keyClick(&window, Qt::Key_K, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed.size() == 1; }));
    EXPECT_FALSE(window.isVisible());
}

// Tab goes from the date field through Nyomtatás, Segítség and Kilépés and back, each button
// showing its focus; Space presses the one with focus; the tooltips name the keys.
TEST_F(MainWindowTest, TabReachesEveryCommandInReadingOrderWithVisibleFocus)
{
    executableFolder.write("help.html", "<html></html>");
    ViewerStandIn viewer;
    showWindow();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.DateEdit1->setFocus();
    QToolButton *print = window.ActionToolBar1->button(window.Nyomtatas);
    QToolButton *help = window.ActionToolBar2->button(window.Segitseg);
    QToolButton *exit = window.ActionToolBar2->button(window.Kilep);
    // Taken while the date field has the focus, for comparison once Tab reaches the button.
    const QImage unfocused = help->grab().toImage();
    const QWidget *expected[] = {print, help, exit, window.DateEdit1};
    for (const QWidget *next : expected) {
        // The key goes to whatever has the focus now, so each step starts where the last one
        // really ended. The fourth one closes the circle at the date field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next)
            << (QApplication::focusWidget()
                    ? QApplication::focusWidget()->objectName().toStdString()
                    : "none");
        if (next == help) {
            EXPECT_NE(help->grab().toImage(), unfocused) << "the focus shows";
        }
    }
    help->setFocus();
    QTest::keyClick(help, Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewer.opened.size() == 1; }));
    // F1 works from inside the date field too; the count includes the document opened by Space
    // just before.
    QTest::keyClick(window.DateEdit1, Qt::Key_F1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewer.opened.size() == 2; }));
    EXPECT_EQ(window.Nyomtatas->toolTip(), "Nyomtatás (Enter a dátummezőben, Ctrl+P)");
    EXPECT_EQ(window.Segitseg->toolTip(), "Segítség (Alt+S, F1)");
    EXPECT_EQ(window.Kilep->toolTip(), "Kilépés (Alt+K)");
    EXPECT_EQ(print->text(), "Nyomtatás") << "the captions stay";
}

// What a screen reader is told, through Qt's accessibility interface.
TEST_F(MainWindowTest, ScreenReadersGetHungarianNamesAndRoles)
{
    showWindow();
    // An object without an accessible interface yields NoRole and an empty name, so it fails the
    // comparison and does not crash the test.
    const auto named = [](QObject *object) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(object);
        return accessible ? std::make_pair(accessible->role(), accessible->text(QAccessible::Name))
                          : std::make_pair(QAccessible::NoRole, QString());
    };
    // The names read out are plain captions: the exit button gives "Kilépés" though its text is
    // "&Kilépés", and the date field goes by the text of its label.
    const struct
    {
        QObject *object;
        QAccessible::Role role;
        QString name;
    } cases[] = {
        {&window, QAccessible::Window, "Vetrana"},
        {window.DateEdit1, QAccessible::EditableText, "Elszámolás dátuma:"},
        {window.ActionToolBar1, QAccessible::ToolBar, "Nyomtatás eszköztár"},
        {window.ActionToolBar2, QAccessible::ToolBar, "Segítség és kilépés eszköztár"},
        {window.ActionToolBar1->button(window.Nyomtatas), QAccessible::Button, "Nyomtatás"},
        {window.ActionToolBar2->button(window.Kilep), QAccessible::Button, "Kilépés"},
    };
    for (const auto &c : cases) {
        const auto [role, name] = named(c.object);
        EXPECT_EQ(role, c.role) << c.name.toStdString();
        EXPECT_EQ(name.toStdString(), c.name.toStdString());
    }
    QAccessibleInterface *button
        = QAccessible::queryAccessibleInterface(window.ActionToolBar2->button(window.Segitseg));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->state().focusable);
    // The relation leads from the field to its label, so a reader can connect the two objects and
    // not just their texts.
    const auto labelled
        = QAccessible::queryAccessibleInterface(window.DateEdit1)->relations(QAccessible::Label);
    ASSERT_EQ(labelled.size(), 1);
    EXPECT_EQ(labelled.front().first->object(), window.Label1);
}

// Does without the fixture, as each way of closing needs a new window and an empty scratch folder.
TEST(MainWindowClose, TheCloseBoxAndKilepesBothRemoveTheScratchFilesOnce)
{
    const struct
    {
        const char *how;
        std::function<void(TMainForm &)> close;
    } cases[] = {
        {"close box",
         [](TMainForm &w) {
             w.close();
         }},
        {"Kilépés button",
         [](TMainForm &w) {
             QTest::mouseClick(w.ActionToolBar2->button(w.Kilep), Qt::LeftButton);
         }},
        {"Kilépés action",
         [](TMainForm &w) {
             w.Kilep->trigger();
         }},
    };
    for (const auto &c : cases) {
        test::TempDir folder;
        test::TempDir scratchBase;
        // The lambda refers to scratchBase, which is declared before the window and so outlives
        // it.
        TMainForm window(folder.path(), [&] { return privateFolderIn(scratchBase.path()); });
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window)) << c.how;
        const QString scratch = scratchBase.file("vetrana/");
        EXPECT_EQ(window.WinDir, scratch) << c.how;
        ASSERT_TRUE(QFileInfo::exists(scratch + "vetrana.db")) << c.how;
        QSignalSpy closed(&window, &TMainForm::closed);

        // Each way must hide the window, emit closed once and remove the scratch files; the spy is
        // set up beforehand to count from zero.
        c.close(window);
        EXPECT_FALSE(window.isVisible()) << c.how;
        EXPECT_EQ(closed.size(), 1) << c.how;
        for (const QString &name : scratchFileNames())
            EXPECT_FALSE(QFileInfo::exists(scratch + name)) << c.how << ": " << name.toStdString();

        // A later close does not run the handler again.
        QFile leftover(scratch + "vetrana.db");
        // The new file is a marker: had the second close run the clean-up again, it would be
        // deleted.
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly)) << c.how;
        leftover.close();
        window.close();
        EXPECT_EQ(closed.size(), 1) << c.how;
        EXPECT_TRUE(QFileInfo::exists(scratch + "vetrana.db")) << c.how;
    }
}

// What a vetrana-report killed outright left in the scratch folder goes when the window
// opens; a run folder whose lock is held stays.
TEST_F(MainWindowTest, ShowingRemovesRunFoldersThatNoRunningCopyHolds)
{
    const QString scratch = privateFolderIn(scratchBase.path());
    const QString killed = scratch + runFolderPrefix() + "Zz9Yy8/";
    const QString live = scratch + runFolderPrefix() + "Xx7Ww6/";
    // Both folders hold the same files of the same age, so the lock taken below is the only
    // difference between the one that goes and the one that stays.
    for (const QString &run : {killed, live}) {
        QDir().mkpath(run);
        for (const char *name : {"PARADOX.LCK", "vetrana.db"}) {
            QFile file(run + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // Set back by a minute, so the files do not count as just created. Qt can set the time
            // only while the file is open.
            file.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                             QFileDevice::FileModificationTime);
        }
    }
    // The lock lasts as long as this variable and has to be taken before the window is shown,
    // since showing does the clean-up.
    const auto held = FolderLock::tryAcquire(live + "PARADOX.LCK");
    ASSERT_TRUE(held);

    showWindow();
    EXPECT_FALSE(QFileInfo::exists(killed));
    EXPECT_TRUE(QFileInfo::exists(live + "vetrana.db"));
}

TEST(QtTranslations, QtsOwnTextsFollowTheUsersLanguage)
{
    // Both texts belong to Qt and not to the program: one is a standard button, the other comes
    // from the print dialog.
    ASSERT_TRUE(installQtTranslations(QLocale(QLocale::Hungarian, QLocale::Hungary)));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Mégse");
    EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print"), "Nyomtatás");
}

} // namespace
} // namespace vetrana

#include "MainWindowTest.moc"
