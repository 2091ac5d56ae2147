/*
 * Drives Windows' own print dialog through the preview's printer setup command, using Win32
 * messages. setUpPrinter() starts a polling timer and then triggers the command, which blocks
 * until the dialog closes; the timer finds the dialog with openPrintDialog(), reads it, fills it
 * in and answers it. The tests then compare what the dialog showed with the page ranges kept in
 * the ReportPrinter. With no printer installed, the fixture skips its tests.
 */
#include "report/preview/PreviewWindow.h"
#include "report/preview/ReportPrinter.h"
#include "tests/support/PreviewFixture.h"
#include "tests/support/ReportFixture.h"

#include <QAction>
#include <QElapsedTimer>
#include <QPrinterInfo>
#include <QTimer>

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, whose types it uses.
#include <dlgs.h>

namespace vetrana {
namespace {

// Windows' print dialog of this thread, once it is open.
HWND openPrintDialog()
{
    // Stays null when no window matches, which the caller takes as not open yet.
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM result) -> BOOL {
            // The callback captures nothing, as a Win32 function pointer requires, so the address
            // of found travels through the LPARAM.
            wchar_t className[16] = {};
            GetClassNameW(window, className, 16);
            // The class #32770 is shared by standard Windows dialogs; the page range button rad3
            // is what tells the print dialog from a message box.
            if (IsWindowVisible(window) && wcscmp(className, L"#32770") == 0
                && GetDlgItem(window, rad3)) {
                *reinterpret_cast<HWND *>(result) = window;
                // FALSE ends the enumeration at the first match.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

struct DialogState
{
    // What the dialog showed before the test changed it. A page field that is empty reads as 0.
    bool pagesChosen = false;
    int from = 0;
    int to = 0;
};

enum class Answer { Confirm, Cancel };

// Opens the printer setup of the preview and answers Windows' dialog as a user would: reads
// what it shows, chooses pages from-to when given, and confirms or cancels.
DialogState setUpPrinter(PreviewWindow &window, Answer answer, int from = 0, int to = 0)
{
    DialogState shown;
    bool answered = false;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        HWND dialog = openPrintDialog();
        // The timer keeps ticking while the dialog closes, and the flag stops a second answer.
        if (!dialog || answered)
            return;
        answered = true;
        shown.pagesChosen = IsDlgButtonChecked(dialog, rad3) == BST_CHECKED;
        shown.from = int(GetDlgItemInt(dialog, edt1, nullptr, FALSE));
        shown.to = int(GetDlgItemInt(dialog, edt2, nullptr, FALSE));
        if (from > 0) {
            // The page range is selected first and then its two fields are filled in. A from of 0
            // leaves the dialog's own choice alone.
            SendMessageW(GetDlgItem(dialog, rad3), BM_CLICK, 0, 0);
            SetDlgItemInt(dialog, edt1, UINT(from), FALSE);
            SetDlgItemInt(dialog, edt2, UINT(to), FALSE);
        }
        // Posted and not sent, so that this callback can return before the dialog handles the
        // button and closes.
        PostMessageW(dialog, WM_COMMAND, answer == Answer::Confirm ? IDOK : IDCANCEL, 0);
    });
    poll.start();
    window.commands().printerSetup->trigger();
    EXPECT_TRUE(answered) << "Windows' print dialog did not open";
    return shown;
}

bool underWine()
{
    // Wine's ntdll exports this function and Windows' does not.
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

class NativePrintDialog : public testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp() keeps the test body from running at all.
        if (QPrinterInfo::availablePrinters().isEmpty())
            GTEST_SKIP() << "Windows has no printer here: scripts/wine-test gives Wine one "
                            "through a print service of its own";
    }

    // An error the printer reports becomes a test failure instead of a message box that would wait
    // for an answer.
    ReportPrinter report{[](const QString &message) {
        ADD_FAILURE() << message.toStdString();
    }};
    MemoryRowSource rows = test::twoGroups(150, 60);
};

TEST_F(NativePrintDialog, OpensOnThePagesChosenBefore)
{
    PrinterSettings settings;
    settings.pages.addRange(2, 3);
    report.setPrinterSettings(settings);
    test::withFinishedPreview(report, rows, [&](PreviewWindow &window) {
        ASSERT_EQ(window.pageCount(), 5);
        // The dialog must open on the stored range, and cancelling it must leave that range as
        // 2-3.
        const DialogState shown = setUpPrinter(window, Answer::Cancel);
        EXPECT_TRUE(shown.pagesChosen);
        EXPECT_EQ(shown.from, 2);
        EXPECT_EQ(shown.to, 3);
        EXPECT_EQ(report.printerSettings().pages.toString(), QStringLiteral("2-3"));
    });
}

TEST_F(NativePrintDialog, ThePagesChosenAreKept)
{
    if (underWine())
        GTEST_SKIP() << "Wine's print dialog returns the pages chosen without saying that pages "
                        "were chosen (no PD_PAGENUMS among its flags), so Qt reads every page; "
                        "Windows says it";
    test::withFinishedPreview(report, rows, [&](PreviewWindow &window) {
        const DialogState first = setUpPrinter(window, Answer::Confirm, 2, 3);
        EXPECT_FALSE(first.pagesChosen) << "a new run starts on every page";
        EXPECT_EQ(report.printerSettings().pages.toString(), QStringLiteral("2-3"));
    });
}

// Windows drew a progress window left undrawn until the printer had started and the first
// page was produced black.
TEST_F(NativePrintDialog, TheProgressWindowIsDrawnBeforeTheFirstPageIsProduced)
{
    const std::vector<int> painted = test::progressPaintsAtProduction(report, rows);
    // The vector holds one paint count for each production, so the size is asserted before the
    // first entry is read.
    ASSERT_EQ(painted.size(), 1u) << "one production for the print";
    EXPECT_GT(painted[0], 0);
}

} // namespace
} // namespace vetrana
