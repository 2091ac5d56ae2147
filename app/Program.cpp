#include "app/Program.h"

#include "app/ErrorBox.h"
#include "app/HandlerGuard.h"
#include "app/QtTranslations.h"
#include "data/data.h"
#include "data/platform/StopSignals.h"

#include <QApplication>
#include <QLocale>

#include <memory>

namespace vetrana {

int runProgram(const QString &executableFolder, TMainForm::FolderSource scratchFolder)
{
    // Widgets take the default locale when they are built: the user's settings come first.
    QLocale::setDefault(QLocale::system());
    installQtTranslations(QLocale());

    // Declared first, destroyed last: the data module goes before the window.
    auto MainForm = std::make_unique<TMainForm>(executableFolder, std::move(scratchFolder));
    QObject::connect(MainForm.get(), &TMainForm::closed, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);

    auto dataModule = std::make_unique<TDM>(executableFolder);
    DM = dataModule.get();
    DM->setLoadErrorBox(showLoadErrorBox);
    MainForm->useDataModule(*DM);
    // A stop signal ends every event loop, a dialog's too, and the program with 1.
    const StopSignalNotifier stopSignals;
    QObject::connect(&stopSignals, &StopSignalNotifier::received, qApp,
                     [] { QCoreApplication::exit(1); });
    runHandler([] { DM->DataModuleCreate(); });

    MainForm->show();
    const int exitCode = stopSignalReceived() ? 1 : QApplication::exec();
    // After a signal the window closes as if the user had closed it: the scratch files go.
    MainForm->close();

    dataModule.reset();
    DM = nullptr;
    MainForm.reset();
    return exitCode;
}

} // namespace vetrana
