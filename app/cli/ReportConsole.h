#pragma once

#include <QString>

#include <cstdio>

namespace vetrana {

// Where vetrana-report speaks: results (help, version) on one stream, messages on another,
// and one progress line that is redrawn in place, only when the message stream is a
// terminal. Texts are written as UTF-8.
class ReportConsole
{
public:
    ReportConsole(std::FILE *out, std::FILE *err, bool progressLine);
    ~ReportConsole();

    ReportConsole(const ReportConsole &) = delete;
    ReportConsole &operator=(const ReportConsole &) = delete;

    // For standard output and standard error, with the progress line when standard error is
    // a terminal.
    static ReportConsole standardStreams();

    void print(const QString &text);
    // A message line; the progress line is cleared first.
    void message(const QString &text);
    // Replaces the progress line; nothing happens without one.
    void progress(const QString &text);
    void clearProgress();

private:
    std::FILE *m_out;
    std::FILE *m_err;
    bool m_progressLine;
    bool m_progressShown = false;
};

} // namespace vetrana
