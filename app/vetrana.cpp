#include "app/Program.h"
#include "data/scratch/ScratchFiles.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    return vetrana::runProgram(QCoreApplication::applicationDirPath(), vetrana::scratchFolder);
}
