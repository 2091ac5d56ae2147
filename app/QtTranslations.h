#pragma once

#include <QLocale>

namespace vetrana {

// Installs Qt's own translations (dialog buttons, the print and file dialogs) for a locale,
// for Hungarian with the few texts Qt's translation lacks. False when Qt has none for it;
// its texts then stay English.
bool installQtTranslations(const QLocale &locale);

} // namespace vetrana
