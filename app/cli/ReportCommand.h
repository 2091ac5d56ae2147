#pragma once

#include <QString>
#include <QStringList>

namespace vetrana {

class ReportConsole;

// The exit statuses of vetrana-report.
enum ReportExitStatus : int {
    ReportDone = 0,
    // A settings, connection or database error (an output that cannot be written too);
    // nothing has been written.
    ReportFailed = 1,
    ReportUsageError = 2,
};

// Runs vetrana-report for the arguments after the program name: reads the settings (by
// default "vetrana.ini" in executableFolder), opens the connections, refreshes into a scratch
// folder of its own, opens the summary and writes the output file. Needs a QGuiApplication
// (fonts, PDF). Returns the exit status.
int runReportCommand(const QStringList &arguments, const QString &executableFolder,
                     ReportConsole &console);

} // namespace vetrana
