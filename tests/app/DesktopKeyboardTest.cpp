#include "app/ActionToolBar.h"
#include "app/DateEdit.h"
#include "app/HandlerGuard.h"
#include "app/Main.h"
#include "data/data.h"
#include "data/scratch/ScratchFiles.h"
#include "report/preview/PreviewWindow.h"
#include "tests/support/DefaultLocale.h"
#include "tests/support/DesktopSession.h"
#include "tests/support/MessageBoxCatcher.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestClock.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace vetrana {
namespace {

const char *const shotVariable = "VETRANA_KEYBOARD_SHOT";

// Keys typed on the X display as a keyboard types them, through the window manager's focus.
void typeOnTheDisplay(const QStringList &keys)
{
    QProcess xdotool;
    xdotool.start(
        QStringLiteral("xdotool"),
        QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100")}
            + keys);
    xdotool.waitForFinished();
    QTest::qWait(300);
}

QString focusName()
{
    const QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return QStringLiteral("none");
    if (const auto *button = qobject_cast<const QToolButton *>(focus))
        return button->defaultAction() ? button->defaultAction()->objectName() : button->text();
    return focus->objectName();
}

// The part run inside the desktop: the main window, driven by real key presses; notes where
// the focus went, takes a screenshot with Segítség focused, and prints by Enter.
TEST(InsideTheDesktop, MainWindowByKeyboard)
{
    const QString shot = qEnvironmentVariable(shotVariable);
    if (shot.isEmpty())
        GTEST_SKIP() << "run by TheMainWindowOnTheDesktop inside its desktop";
    const test::DefaultLocale hungarian{QLocale(QLocale::Hungarian, QLocale::Hungary)};
    const test::TestClock clock{QDateTime(QDate(2026, 12, 18), QTime(9, 30))};
    const test::TempDir executableFolder;
    const test::TempDir scratchBase;
    test::MessageBoxCatcher boxes;
    TMainForm window(executableFolder.path(), [&] { return privateFolderIn(scratchBase.path()); });
    TDM dataModule(executableFolder.path());
    DM = &dataModule;
    window.useDataModule(dataModule);
    runHandler([] { DM->DataModuleCreate(); });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 10000));
    window.DateEdit1->setFocus();
    QJsonObject seen;
    QStringList order;
    for (int i = 0; i < 3; ++i) {
        typeOnTheDisplay({QStringLiteral("Tab")});
        order << focusName();
    }
    seen["order"] = order.join(u',');
    QToolButton *help = window.ActionToolBar2->button(window.Segitseg);
    typeOnTheDisplay({QStringLiteral("shift+Tab")});
    seen["back"] = focusName();
    const QRect helpOnScreen(help->mapToGlobal(QPoint(0, 0)), help->size());
    seen["help"] = QJsonObject{{"x", helpOnScreen.x()},
                               {"y", helpOnScreen.y()},
                               {"width", helpOnScreen.width()},
                               {"height", helpOnScreen.height()}};
    window.screen()->grabWindow(0).save(shot);

    // Back to the date field, a new date typed over the old, and Enter prints it.
    typeOnTheDisplay({QStringLiteral("shift+Tab"), QStringLiteral("shift+Tab")});
    seen["dateFocused"] = focusName() == QLatin1String("DateEdit1");
    QString title;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *preview = qobject_cast<PreviewWindow *>(widget);
            if (preview && preview->isVisible() && !preview->producing()
                && preview->pageCount() > 0) {
                title = preview->windowTitle();
                preview->close();
            }
        }
    });
    watch.start(50);
    QTimer::singleShot(0, [] {
        typeOnTheDisplay({QStringLiteral("Home"), QStringLiteral("2"), QStringLiteral("0"),
                          QStringLiteral("2"), QStringLiteral("6"), QStringLiteral("1"),
                          QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("0"),
                          QStringLiteral("Return")});
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return !title.isEmpty(); }, 20000));
    seen["previewTitle"] = title;
    seen["boxes"] = int(boxes.boxes().size());
    window.close();
    DM = nullptr;
    test::saveNotes(shot, seen);
}

// Under a real window manager, with real key presses: Tab goes from the date field through
// Nyomtatás, Segítség and Kilépés, the focused button shows a dotted frame, and Enter in the
// date field prints the date typed.
TEST(TheMainWindowOnTheDesktop, GoesByKeyboardWithVisibleFocusAndPrintsOnEnter)
{
    if (!qEnvironmentVariableIsEmpty(shotVariable))
        GTEST_SKIP();
    const test::TempDir dir;
    const test::DesktopSession desktop;
    const QString shot = dir.file(QStringLiteral("keyboard.png"));
    const QJsonObject seen = desktop.runInside(shotVariable, shot);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen["order"].toString().toStdString(), "Nyomtatas,Segitseg,Kilep");
    EXPECT_EQ(seen["back"].toString().toStdString(), "Segitseg");
    EXPECT_TRUE(seen["dateFocused"].toBool());
    EXPECT_EQ(seen["previewTitle"].toString().toStdString(), "Nyomtatási kép – 2026. 11. 30.");
    EXPECT_EQ(seen["boxes"].toInt(), 0);

    // The focused button's frame: light dots along its top edge on the blue face.
    const QImage screen(shot);
    const QJsonObject h = seen["help"].toObject();
    const QRect help(h["x"].toInt(), h["y"].toInt(), h["width"].toInt(), h["height"].toInt());
    ASSERT_TRUE(QRect(QPoint(0, 0), screen.size()).contains(help));
    const int face = QColor(64, 100, 149).lightness();
    int light = 0;
    for (int x = help.left() + 2; x < help.right() - 2; ++x)
        light += screen.pixelColor(x, help.top()).lightness() > face + 40 ? 1 : 0;
    EXPECT_GT(light, help.width() / 5) << "a dotted frame along the top edge";
    EXPECT_LT(light, help.width() - 8) << "dotted, not a solid line";
}

} // namespace
} // namespace vetrana
