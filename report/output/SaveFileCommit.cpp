#include "report/output/SaveFileCommit.h"

#include <QSaveFile>

namespace vetrana {

bool commitWholeFile(QSaveFile &file)
{
    if (file.error() != QFileDevice::NoError || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace vetrana
