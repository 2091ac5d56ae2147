#pragma once

#include "app/Main.h"

#include <QString>

namespace vetrana {

// The program's run, once the application object exists: the user's locale and Qt's
// translations, the main window, then the data module with its connections, the window
// shown, the message loop; at its end the data module goes first, then the window. A stop
// signal (StopSignals.h) closes the window and ends the program with 1.
// executableFolder holds "vetrana.ini" and "help.html".
int runProgram(const QString &executableFolder, TMainForm::FolderSource scratchFolder);

} // namespace vetrana
