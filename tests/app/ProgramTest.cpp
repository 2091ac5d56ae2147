/*
 * Runs the whole program through runProgram() and checks how it starts and how it ends. A
 * RunWatcher, made before the run, filters the application's events; at the main window's first
 * Show event it notes the state so far, then queues a call that reads the open window and ends the
 * run. When runProgram() returns, the tests compare the watcher's notes, the message boxes caught
 * and the exit code. The message box catcher has to be made first and outlive the watcher, which
 * keeps a reference to it.
 */
#include "app/Program.h"

#include "app/DateEdit.h"
#include "app/Main.h"
#include "data/data.h"
#include "data/scratch/ScratchFiles.h"
#include "data/settings/IniFile.h"
#include "tests/support/MessageBoxCatcher.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestClock.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>

#include <csignal>
#include <functional>
#include <gtest/gtest.h>

namespace vetrana {
namespace {

// Watches one run of the program: once the main window has been shown it notes what had
// happened by then and ends the run, by default closing the window as the user would.
class RunWatcher : public QObject
{
public:
    explicit RunWatcher(
        const test::MessageBoxCatcher &boxes,
        std::function<void(TMainForm *)> end = [](TMainForm *w) { w->close(); })
        : m_boxes(boxes)
        , m_end(std::move(end))
    {
        // A filter on the application object sees the events of the main thread's objects, so the
        // window needs no handing over. The application object has to exist by now.
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~RunWatcher() override { QCoreApplication::instance()->removeEventFilter(this); }

    std::size_t boxesBeforeShow = 0;
    bool dataModuleBeforeShow = false;
    QDate dateShown;
    bool scratchTableWhileOpen = false;
    QString scratchFolder;
    QStringList destroyed;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<TMainForm *>(watched);
        // Only the first Show counts; m_seen keeps a later one from overwriting the notes or
        // ending the run twice.
        if (window && event->type() == QEvent::Show && !m_seen) {
            m_seen = true;
            boxesBeforeShow = m_boxes.boxes().size();
            dataModuleBeforeShow = DM != nullptr;
            // QObject's destructor sends destroyed, so the list gets its entries in the order the
            // two objects die.
            connect(DM, &QObject::destroyed, this, [this] { destroyed << "DM"; });
            connect(window, &QObject::destroyed, this, [this] { destroyed << "MainForm"; });
            // Queued, so that the window is read and closed from the event loop, not in the middle
            // of its Show event.
            QMetaObject::invokeMethod(
                window,
                [this, window] {
                    dateShown = window->DateEdit1->date();
                    scratchFolder = window->WinDir;
                    scratchTableWhileOpen = QFileInfo::exists(scratchFolder + "vetrana.db");
                    m_end(window);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const test::MessageBoxCatcher &m_boxes;
    std::function<void(TMainForm *)> m_end;
    bool m_seen = false;
};

TEST(Program, StartsInOrderShowsTodayAndEndsWithTheDataModuleFirst)
{
    const struct
    {
        const char *name;
        QByteArray settings; // empty: no settings file
        bool unreadable; // a folder stands where the settings file should
        QStringList startUpBoxes;
    } cases[] = {
        {"no settings file", {}, false, {}},
        {"a database without a port",
         "[DataBase1]\nHost=127.0.0.1\nDatabase=keszlet\nProtocol=postgresql-8\n",
         false,
         {"'' is not a valid integer value."}},
        {"an unreadable settings file", {}, true, {"/vetrana.ini fájl betöltése megszakadt!"}},
        {"a settings file over the size limit",
         QByteArray("[DataBase1]\nHost=127.0.0.1\n").leftJustified(IniFile::MaxFileSize + 1),
         false,
         {"/vetrana.ini fájl betöltése megszakadt!"}},
    };
    for (const auto &c : cases) {
        test::TempDir executableFolder;
        test::TempDir scratchBase;
        if (!c.settings.isEmpty())
            executableFolder.write("vetrana.ini", c.settings);
        if (c.unreadable) {
            // A folder cannot be read as a file even by root, which a file without read permission
            // would not ensure.
            ASSERT_TRUE(QDir(executableFolder.path()).mkdir("vetrana.ini"));
        }
        // One second past midnight: east of Greenwich the UTC date is still 29 June, so a date
        // taken in UTC would show.
        test::TestClock clock(QDateTime(QDate(2026, 6, 30), QTime(0, 0, 1)));
        test::MessageBoxCatcher boxes;
        RunWatcher run(boxes);

        const int exitCode = runProgram(executableFolder.path(),
                                        [&] { return privateFolderIn(scratchBase.path()); });
        QLocale::setDefault(QLocale::c());

        EXPECT_EQ(exitCode, 0) << c.name;
        EXPECT_TRUE(run.dataModuleBeforeShow) << c.name;
        // The temporary folder differs from case to case, so its path is cut from the texts; what
        // is left starts with /vetrana.ini.
        QStringList shown;
        for (const test::ShownBox &box : boxes.boxes())
            shown << QString(box.text).remove(executableFolder.path());
        EXPECT_EQ(shown, c.startUpBoxes) << c.name;
        // EXPECT_EQ above does not stop the test, and front() needs at least one box.
        if (c.unreadable && !boxes.boxes().empty()) {
            EXPECT_EQ(boxes.boxes().front().caption, "Betöltés hiba");
            EXPECT_EQ(boxes.boxes().front().icon, QMessageBox::NoIcon);
        }
        EXPECT_EQ(run.boxesBeforeShow, std::size_t(c.startUpBoxes.size()))
            << c.name << ": start-up errors come before the window";
        EXPECT_EQ(run.dateShown, QDate(2026, 6, 30)) << c.name;
        EXPECT_TRUE(run.scratchTableWhileOpen) << c.name;
        EXPECT_FALSE(QFileInfo::exists(run.scratchFolder + "vetrana.db")) << c.name;
        EXPECT_EQ(run.destroyed, QStringList({"DM", "MainForm"})) << c.name;
        EXPECT_EQ(DM, nullptr) << c.name;
    }
}

// SIGTERM, SIGINT or SIGHUP while the window is open: the window closes as if the user had
// closed it, and the program ends with 1.
TEST(Program, AStopSignalClosesTheWindowAndEndsWithOne)
{
    test::TempDir executableFolder;
    test::TempDir scratchBase;
    test::MessageBoxCatcher boxes;
    // The lambda leaves the window open, so its closing is the signal's doing. With no handler in
    // place SIGTERM would end the test process itself.
    RunWatcher run(boxes, [](TMainForm *) { std::raise(SIGTERM); });

    const int exitCode
        = runProgram(executableFolder.path(), [&] { return privateFolderIn(scratchBase.path()); });
    QLocale::setDefault(QLocale::c());

    EXPECT_EQ(exitCode, 1);
    EXPECT_TRUE(run.scratchTableWhileOpen);
    EXPECT_FALSE(QFileInfo::exists(run.scratchFolder + "vetrana.db"));
    EXPECT_EQ(run.destroyed, QStringList({"DM", "MainForm"}));
    EXPECT_TRUE(boxes.boxes().empty());
}

} // namespace
} // namespace vetrana
