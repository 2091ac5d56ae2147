#include "app/ErrorBox.h"
#include "app/QtTranslations.h"
#include "report/preview/PreviewWindow.h"
#include "report/preview/ReportPrinter.h"
#include "report/summary/MemoryRowSource.h"
#include "tests/support/CupsServer.h"
#include "tests/support/DesktopSession.h"
#include "tests/support/PreviewFixture.h"
#include "tests/support/ReportFixture.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonObject>
#include <QPrintDialog>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

namespace vetrana {
namespace {

const char *const shotVariable = "VETRANA_DESKTOP_SHOT";

QJsonObject jsonOf(const QRect &r)
{
    return {{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}};
}

QRect rectOf(const QJsonValue &value)
{
    const QJsonObject r = value.toObject();
    return QRect(r["x"].toInt(), r["y"].toInt(), r["width"].toInt(), r["height"].toInt());
}

int darkPixelsIn(const QImage &image, const QRect &area)
{
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            dark += image.pixelColor(x, y).lightness() < 100 ? 1 : 0;
    return dark;
}

// The part run inside the desktop, on its X display: opens the printer setup from a finished
// preview, waits for the window manager to frame it, takes a screenshot and notes where the
// dialog and its confirm button are.
TEST(InsideTheDesktop, PrinterSetupScreenshot)
{
    const QString shot = qEnvironmentVariable(shotVariable);
    if (shot.isEmpty())
        GTEST_SKIP() << "run by PrinterSetupOnTheDesktop inside its desktop";
    const QLocale hungarian(QLocale::Hungarian, QLocale::Hungary);
    QLocale::setDefault(hungarian);
    ASSERT_TRUE(installQtTranslations(hungarian));
    test::CupsServer::instance().addPdfQueue(QStringLiteral("vetrana"));
    ReportPrinter report{&showErrorBox};
    MemoryRowSource rows = test::twoGroups(30, 10);
    QJsonObject seen;
    test::withFinishedPreview(report, rows, [&](PreviewWindow &window) {
        QElapsedTimer shown;
        QTimer watch;
        watch.setInterval(50);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto *setup = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
            if (!setup || !setup->isVisible())
                return;
            if (!shown.isValid())
                shown.start();
            if (shown.elapsed() < 1500) // time for the window manager to frame it
                return;
            watch.stop();
            const QDialogButtonBox *box = setup->findChild<QDialogButtonBox *>();
            const QPushButton *confirm = box ? box->button(QDialogButtonBox::Ok) : nullptr;
            if (confirm) {
                seen["confirm"]
                    = jsonOf(QRect(confirm->mapToGlobal(QPoint(0, 0)), confirm->size()));
                seen["confirmText"] = confirm->text();
                seen["textWidth"] = confirm->fontMetrics().horizontalAdvance(
                    QString(confirm->text()).remove(u'&'));
            }
            seen["title"] = setup->windowTitle();
            seen["frame"] = jsonOf(setup->frameGeometry());
            seen["client"] = jsonOf(setup->geometry());
            setup->screen()->grabWindow(0).save(shot);
            setup->reject();
        });
        watch.start();
        window.commands().printerSetup->trigger();
    });
    test::saveNotes(shot, seen);
}

// Under a real window manager the setup dialog is framed, lies on the screen, and its
// confirm button shows the whole of "Beállítás".
TEST(PrinterSetupOnTheDesktop, IsFramedAndConfirmsWithBeallitas)
{
    if (!qEnvironmentVariableIsEmpty(shotVariable))
        GTEST_SKIP();
    const test::TempDir dir;
    const test::DesktopSession desktop;
    const QString shot = dir.file(QStringLiteral("setup.png"));
    const QJsonObject seen = desktop.runInside(shotVariable, shot);
    ASSERT_FALSE(seen.isEmpty());
    const QImage screen(shot);
    ASSERT_EQ(screen.size(), QSize(1280, 1024));
    const QRect frame = rectOf(seen["frame"]);
    const QRect client = rectOf(seen["client"]);
    const QRect confirm = rectOf(seen["confirm"]);

    EXPECT_TRUE(QRect(QPoint(0, 0), screen.size()).contains(frame)) << "on the screen";
    ASSERT_LT(frame.top(), client.top()) << "the window manager gave it a title bar";
    const QColor titleBar
        = screen.pixelColor(client.center().x(), (frame.top() + client.top()) / 2);
    const QColor dialog = screen.pixelColor(client.left() + 4, client.top() + 4);
    EXPECT_NE(titleBar.rgb(), dialog.rgb()) << "the title bar is drawn above the dialog";

    EXPECT_EQ(seen["title"].toString(), QStringLiteral("Nyomtatóbeállítás"));
    EXPECT_EQ(seen["confirmText"].toString(), QStringLiteral("Beállítás"));
    EXPECT_TRUE(client.contains(confirm));
    EXPECT_GE(confirm.width(), seen["textWidth"].toInt()) << "the whole text fits its button";
    EXPECT_GT(darkPixelsIn(screen, confirm.adjusted(4, 4, -4, -4)), 20) << "its text is drawn";
}

} // namespace
} // namespace vetrana
