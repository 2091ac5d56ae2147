#include "app/Program.h"

#include "app/ErrorBox.h"
#include "app/HandlerGuard.h"
#include "app/QtTranslations.h"
#include "data/data.h"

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
    runHandler([] { DM->DataModuleCreate(); });

    MainForm->show();
    const int exitCode = QApplication::exec();

    dataModule.reset();
    DM = nullptr;
    MainForm.reset();
    return exitCode;
}

} // namespace vetrana
