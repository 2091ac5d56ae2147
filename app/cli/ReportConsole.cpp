#include "app/cli/ReportConsole.h"

#include <unistd.h>

namespace vetrana {

namespace {

// Carriage return, the text, and "erase to the end of the line".
constexpr char startOfLine[] = "\r";
constexpr char eraseRestOfLine[] = "\x1b[K";

void write(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
}

} // namespace

ReportConsole::ReportConsole(std::FILE *out, std::FILE *err, bool progressLine)
    : m_out(out)
    , m_err(err)
    , m_progressLine(progressLine)
{
}

ReportConsole::~ReportConsole()
{
    clearProgress();
}

ReportConsole ReportConsole::standardStreams()
{
    return ReportConsole(stdout, stderr, ::isatty(STDERR_FILENO) == 1);
}

void ReportConsole::print(const QString &text)
{
    write(m_out, text);
    std::fflush(m_out);
}

void ReportConsole::message(const QString &text)
{
    clearProgress();
    write(m_err, text + u'\n');
    std::fflush(m_err);
}

void ReportConsole::progress(const QString &text)
{
    if (!m_progressLine)
        return;
    std::fputs(startOfLine, m_err);
    write(m_err, text);
    std::fputs(eraseRestOfLine, m_err);
    std::fflush(m_err);
    m_progressShown = true;
}

void ReportConsole::clearProgress()
{
    if (!m_progressShown)
        return;
    std::fputs(startOfLine, m_err);
    std::fputs(eraseRestOfLine, m_err);
    std::fflush(m_err);
    m_progressShown = false;
}

} // namespace vetrana
