#include "app/Program.h"
#include "data/platform/CoreDumps.h"
#include "data/platform/StopSignals.h"
#include "data/scratch/ScratchFiles.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // Before anything else: a signal during start-up ends the program its own way, and the
    // passwords read later never reach a core file.
    vetrana::installStopSignals();
    vetrana::keepSecretsOutOfCoreDumps();
    QApplication application(argc, argv);
    return vetrana::runProgram(QCoreApplication::applicationDirPath(), vetrana::scratchFolder);
}
