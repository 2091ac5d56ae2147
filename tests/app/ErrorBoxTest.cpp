/*
 * Checks the wording and look of the error boxes, and the guard that turns an exception leaving a
 * handler into such a box. The wording rules run as tables of input and expected output. Boxes are
 * read back from a MessageBoxCatcher, which has to exist before the code that shows them runs; the
 * guard cases make a new one each time, so their counts start at zero.
 */
#include "app/ErrorBox.h"

#include "app/HandlerGuard.h"
#include "data/Error.h"
#include "tests/support/MessageBoxCatcher.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace vetrana {
namespace {

// The last character decides: after a letter, a digit or a slash a full stop is added, after the
// other endings listed here the text stays as it is. "hiba 42" becomes "hiba 42.", while "Hiba:"
// and a text ending in a blank or a line break are unchanged, and an empty message stays empty.
TEST(ErrorBoxText, AddsAFullStopOnlyAfterACharacterThatSortsAfterIt)
{
    const struct
    {
        QString message;
        QString shown;
    } cases[] = {
        {"", ""},
        {"Requested database driver was not found", "Requested database driver was not found."},
        {"'' is not a valid integer value", "'' is not a valid integer value."},
        {"hiba 42", "hiba 42."},
        {"Nincs ilyen fájl: vetrana.db", "Nincs ilyen fájl: vetrana.db."},
        {"Hibás dátum á", "Hibás dátum á."},
        {"path/", "path/."},
        {"Kész.", "Kész."},
        {"Megszakadt!", "Megszakadt!"},
        {"accepting TCP/IP connections?", "accepting TCP/IP connections?"},
        {"Hiba:", "Hiba:"},
        {"egy; kettő;", "egy; kettő;"},
        {"és így tovább…", "és így tovább…"},
        {"(zárójel)", "(zárójel)"},
        {"egy, kettő,", "egy, kettő,"},
        {"kötőjel -", "kötőjel -"},
        {"ends in a blank ", "ends in a blank "},
        {"SQL Error: line one\n", "SQL Error: line one\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(errorBoxText(c.message), c.shown) << c.message.toStdString();
}

// The cut is at the first dot, so "app.test.bin" gives "app" and ".hidden" an empty title. What
// follows the first character is lowered, accented letters included: "ÁRAK.exe" gives "Árak",
// "vETRANA" gives "vetrana".
TEST(ApplicationTitle, IsTheFileNameUpToItsFirstDotWithTheFirstCharacterKept)
{
    const struct
    {
        QString fileName;
        QString title;
    } cases[] = {
        {"vetrana", "vetrana"},
        {"Vetrana.exe", "Vetrana"},
        {"VETRANA.EXE", "Vetrana"},
        {"vETRANA", "vetrana"},
        {"app.test.bin", "app"},
        {"ÁRAK.exe", "Árak"},
        {".hidden", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(applicationTitle(c.fileName), c.title) << c.fileName.toStdString();
}

TEST(HandlerGuard, ShowsWhatLeavesTheHandlerInTheStandardErrorBox)
{
    const struct
    {
        const char *name;
        std::function<void()> body;
        QString shown;
    } cases[] = {
        {"program error", [] { throw Error("SQL Error: connection refused"); },
         "SQL Error: connection refused."},
        {"ends in an exclamation mark", [] { throw Error("Megszakadt!"); }, "Megszakadt!"},
        {"standard exception", [] { throw std::runtime_error("bad thing"); }, "bad thing."},
        {"standard exception in the system's encoding",
         [] { throw std::runtime_error(QString("Hibás érték: ő").toLocal8Bit().toStdString()); },
         "Hibás érték: ő."},
    };
    for (const auto &c : cases) {
        test::MessageBoxCatcher catcher;
        // Stays false only if the exception leaves the handler at once; what follows the failing
        // call must not run.
        bool rest = false;
        const bool ranToEnd = runHandler([&] {
            c.body();
            rest = true;
        });
        EXPECT_FALSE(ranToEnd) << c.name;
        EXPECT_FALSE(rest) << c.name;
        // An assertion, since front() on an empty list is undefined.
        ASSERT_EQ(catcher.boxes().size(), 1u) << c.name;
        const test::ShownBox &box = catcher.boxes().front();
        EXPECT_EQ(box.text, c.shown) << c.name;
        EXPECT_EQ(box.caption, runningApplicationTitle()) << c.name;
        EXPECT_EQ(box.icon, QMessageBox::Critical) << c.name;
        EXPECT_EQ(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok)) << c.name;
    }
}

TEST(HandlerGuard, AHandlerWithoutErrorShowsNothing)
{
    test::MessageBoxCatcher catcher;
    int runs = 0;
    EXPECT_TRUE(runHandler([&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(catcher.boxes().empty());
}

TEST(LoadErrorBox, HasNoIconTheGivenCaptionAndOneButton)
{
    test::MessageBoxCatcher catcher;
    showLoadErrorBox("/x/vetrana.ini fájl betöltése megszakadt!", "Betöltés hiba");
    ASSERT_EQ(catcher.boxes().size(), 1u);
    const test::ShownBox &box = catcher.boxes().front();
    EXPECT_EQ(box.caption, "Betöltés hiba");
    EXPECT_EQ(box.text, "/x/vetrana.ini fájl betöltése megszakadt!");
    EXPECT_EQ(box.icon, QMessageBox::NoIcon);
    EXPECT_EQ(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

} // namespace
} // namespace vetrana
