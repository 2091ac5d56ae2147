#include "data/Error.h"
#include "data/platform/SystemErrorText.h"
#include "data/scratch/ScratchFiles.h"
#include "report/output/XlsxExport.h"
#include "report/pages/PageFile.h"
#include "report/pdf/PdfExport.h"
#include "tests/support/ReportFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestClock.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace vetrana::test {
namespace {

// Files may grow no larger than this while it lives, as on a disk that is full.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
        : m_signal(std::signal(SIGXFSZ, SIG_IGN))
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        struct rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_signal);
    }

private:
    struct rlimit m_saved = {};
    void (*m_signal)(int);
};

// A write that fails on its last bytes used to leave an empty or cut file in place of the
// old one, with no error; then its message lacked the system's reason. The workbook is built
// in the scratch folder first, so its message names the file there.
TEST(SaveFileCommit, AnOutputThatCannotBeWrittenWholeFailsWithTheSystemsReasonAndLeavesTheOldFile)
{
    const TestClock clock(QDateTime(QDate(2026, 12, 31), QTime(12, 0)));
    const std::vector<Page> pages = produce(stockRows(1, 30, QStringLiteral("Rekesz")));
    const TempDir scratch;
    const struct
    {
        const char *name;
        std::function<void(const QString &)> write;
        QString failedFile;
    } writers[] = {
        {"zaras.vtp", [&](const QString &path) { PageFile::save(PageStore(pages), path); }, {}},
        {"zaras.pdf", [&](const QString &path) { exportPdf(PageStore(pages), path); }, {}},
        {"zaras.xlsx",
         [&](const QString &path) {
             MemoryRowSource rows(stockRows(1, 30, QStringLiteral("Rekesz")));
             writeXlsx(rows, QDate(2026, 11, 30), path, scratch.path());
         },
         QDir(scratch.path()).filePath(workbookScratchFileName())},
    };
    const TempDir dir;
    for (const auto &w : writers) {
        const QString path = dir.write(w.name, "last month");
        QString message;
        {
            const FileSizeLimit full(700);
            try {
                w.write(path);
                ADD_FAILURE() << w.name << " was written";
            } catch (const Error &error) {
                message = error.message();
            }
        }
        EXPECT_TRUE(message.contains(systemErrorText(EFBIG))) << message.toStdString();
        EXPECT_TRUE(message.contains(
            QDir::toNativeSeparators(w.failedFile.isEmpty() ? path : w.failedFile)))
            << message.toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "last month") << w.name;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), std::size_t(&w - writers) + 1)
            << "a temporary file left beside " << w.name;
    }
}

} // namespace
} // namespace vetrana::test
