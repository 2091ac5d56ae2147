#pragma once

#include "data/Error.h"
#include "data/stock/StockFetch.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace vetrana {

// What vetrana-report writes, chosen by the output file's name.
enum class OutputKind { Pdf, Pages, Xlsx };

// The file name ending of our own saved-pages format.
inline constexpr char16_t pagesFileSuffix[] = u"vtp";

// A command line that cannot be run; the tool prints the message and the usage text.
class UsageError : public Error
{
public:
    using Error::Error;
};

struct ReportArguments
{
    enum class Action { Run, Help, Version };

    Action action = Action::Run;
    // Empty: "vetrana.ini" beside the executable.
    QString iniPath;
    QDate date;
    // At least one of the two outputs is named.
    QString outPath;
    OutputKind kind = OutputKind::Pdf;
    // The breakdown by database as CSV; empty when not asked for.
    QString breakdownPath;
    // How long the run waits for the databases' answers, in seconds, before it gives up: a
    // server that hangs keeps its connection alive, so no network time-out ends that wait.
    int timeLimitSeconds = 30 * 60;
    // The most rows one stock statement may send; a server that sends more ends the run.
    qint64 rowLimit = StockFetch::defaultRowLimit;
    // Both statements of a database on its one connection instead of two at once.
    bool oneConnection = false;
};

// The largest row limit the command line takes.
inline constexpr qint64 largestRowLimit = 1'000'000'000'000;

// Reads the arguments after the program name; the date defaults to today. Throws UsageError.
ReportArguments parseReportArguments(const QStringList &arguments, QDate today);

// Throws UsageError for a name whose ending names no output we write.
OutputKind outputKindFor(const QString &path);

QString reportUsageText();

} // namespace vetrana
