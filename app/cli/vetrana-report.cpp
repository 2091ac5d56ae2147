#include "app/cli/InterruptSignals.h"
#include "app/cli/NativeArguments.h"
#include "app/cli/ReportCommand.h"
#include "app/cli/ReportConsole.h"
#include "data/platform/HeadlessPlatform.h"

#include <QGuiApplication>
#include <QLocale>

int main(int argc, char **argv)
{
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
