#pragma once

#include "app/ErrorBox.h"
#include "report/layout/ReportProducer.h"
#include "report/preview/PreviewWindow.h"
#include "report/preview/ReportPrinter.h"
#include "report/summary/MemoryRowSource.h"

#include <QApplication>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

namespace vetrana::test {

// The hook the main window installs, with a settlement date of its own.
ReportProducer::BeforePrint subtitleHook(const QString &date = QStringLiteral("2026.12.18."));

// rows of own packaging then others' packaging, named "Saját n" and "Idegen n".
MemoryRowSource twoGroups(int own, int others);

// Opens a preview, waits until its pages are produced, runs body on the open window and
// closes it, as a user would; returns once the preview has returned.
void withFinishedPreview(ReportPrinter &report, RowSource &rows,
                         const std::function<void(PreviewWindow &)> &body,
                         ReportProducer::BeforePrint hook = subtitleHook(),
                         QDate settlementDate = {});

// Prints from a finished preview of rows (the hook sets the subtitle) and returns, for each
// production, how often the print's progress window had been painted by the production's
// first step, which runs before its first page.
std::vector<int> progressPaintsAtProduction(ReportPrinter &report, RowSource &rows);

// Answers each modal window of type Dialog that is open while the call runs, from that
// window's own event loop.
template<typename Dialog>
void answerModalDuring(const std::function<void(Dialog &)> &answer,
                       const std::function<void()> &call)
{
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget()))
            answer(*dialog);
    });
    poll.start();
    call();
}

// Runs action soon, from the event loop of whatever modal window is open by then.
void soon(std::function<void()> action);

// Accepts the modal message box that appears within the call and returns its text and icon.
struct SeenMessage
{
    QString text;
    int icon = 0;
};
SeenMessage acceptMessageBoxDuring(const std::function<void()> &call);

// All texts of the pages' text runs, one per line.
QString textsOf(const std::vector<Page> &pages);

} // namespace vetrana::test
