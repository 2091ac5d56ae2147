#pragma once

#include "data/Error.h" // errorBoxText

#include <QString>

namespace vetrana {

// The application title the program never sets: the executable's file name up to its first
// ".", the first character as it stands and the rest in lower case.
QString applicationTitle(const QString &executableFileName);

// The title of the running program, from its executable's file name.
QString runningApplicationTitle();

// The standard error box: stop icon, one OK button, the application title as caption.
// Returns when the user has closed it.
void showErrorBox(const QString &message);

// The settings file's load message: no icon, caption "Betöltés hiba", one OK button.
void showLoadErrorBox(const QString &text, const QString &caption);

} // namespace vetrana
