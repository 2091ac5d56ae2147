#include "app/cli/InterruptSignals.h"
#include "app/cli/NativeArguments.h"
#include "app/cli/ReportCommand.h"
#include "app/cli/ReportConsole.h"
#include "data/platform/CoreDumps.h"
#include "data/platform/HeadlessPlatform.h"
#include "data/platform/StopSignals.h"

#include <QGuiApplication>
#include <QLocale>

int main(int argc, char **argv)
{
    // Before anything else: a signal during start-up ends the run its own way, and the
    // passwords read later never reach a core file.
    vetrana::installStopSignals();
    vetrana::keepSecretsOutOfCoreDumps();
    // Fonts and PDF need a GUI application, never a display: whatever platform the
    // environment names (one without a display would abort), the tool draws without one.
    qputenv("QT_QPA_PLATFORM", vetrana::headlessPlatform());
    QGuiApplication application(argc, argv);
    QLocale::setDefault(QLocale::system());
    const vetrana::InterruptSignals interrupts;
    auto console = vetrana::ReportConsole::standardStreams();
    return vetrana::runReportCommand(vetrana::nativeArguments(argc, argv).mid(1),
                                     QCoreApplication::applicationDirPath(), console);
}
