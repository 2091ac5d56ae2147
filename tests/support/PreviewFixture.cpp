#include "tests/support/PreviewFixture.h"

#include "tests/support/ReportFixture.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace vetrana::test {

ReportProducer::BeforePrint subtitleHook(const QString &date)
{
    return [date](ReportTemplate &report) {
        report.setItemText(QStringLiteral("QRLabel_szuro"),
                           QStringLiteral("Elszámolás dátum: ") + date);
    };
}

MemoryRowSource twoGroups(int own, int others)
{
    std::vector<MemoryRowSource::Row> rows = stockRows(1, own, QStringLiteral("Saját"), 1000.4);
    for (auto &row : stockRows(-1, others, QStringLiteral("Idegen"), 250))
        rows.push_back(std::move(row));
    return MemoryRowSource(std::move(rows));
}

namespace {

// On a desktop the window system shows a window some time after it was asked to; a test
// looks at the window once it is on the screen, or after a while in any case.
bool onScreen(const QWidget &window, const QElapsedTimer &since)
{
    constexpr qint64 patienceMs = 3000;
    const QWindow *handle = window.windowHandle();
    return (handle && handle->isExposed()) || since.elapsed() > patienceMs;
}

// Counts the paints of the print's progress window.
class ProgressPaints : public QObject
{
public:
    ProgressPaints() { qApp->installEventFilter(this); }
    ~ProgressPaints() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint
            && watched->objectName() == QStringLiteral("printProgress"))
            ++count;
        return false;
    }
};

} // namespace

void withFinishedPreview(ReportPrinter &report, RowSource &rows,
                         const std::function<void(PreviewWindow &)> &body,
                         ReportProducer::BeforePrint hook, QDate settlementDate)
{
    bool ran = false;
    QTimer poll;
    poll.setInterval(0);
    QElapsedTimer since;
    since.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        PreviewWindow *window = report.previewWindow();
        if (ran || !window || window->producing() || !onScreen(*window, since))
            return;
        ran = true;
        poll.stop();
        body(*window);
        if (report.previewWindow() == window)
            window->close();
    });
    poll.start();
    // A workbook saved from the preview is built in a scratch folder of the test's own.
    const TempDir scratch;
    report.preview(rows, std::move(hook), settlementDate, {}, scratch.path());
    EXPECT_TRUE(ran) << "the preview returned before its pages were produced";
}

std::vector<int> progressPaintsAtProduction(ReportPrinter &report, RowSource &rows)
{
    const ProgressPaints paints;
    std::vector<int> painted;
    const auto subtitle = subtitleHook();
    withFinishedPreview(
        report, rows,
        [&](PreviewWindow &window) {
            painted.clear();
            window.commands().print->trigger();
        },
        [&](ReportTemplate &layout) {
            subtitle(layout);
            painted.push_back(paints.count);
        });
    return painted;
}

void soon(std::function<void()> action)
{
    QTimer::singleShot(0, qApp, std::move(action));
}

SeenMessage acceptMessageBoxDuring(const std::function<void()> &call)
{
    SeenMessage seen;
    answerModalDuring<QMessageBox>(
        [&](QMessageBox &box) {
            seen.text = box.text();
            seen.icon = box.icon();
            box.accept();
        },
        call);
    return seen;
}

QString textsOf(const std::vector<Page> &pages)
{
    QStringList lines;
    for (const Page &page : pages) {
        for (const PageOp &op : page.ops) {
            if (const auto *text = std::get_if<TextOp>(&op))
                lines << text->text;
        }
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace vetrana::test
