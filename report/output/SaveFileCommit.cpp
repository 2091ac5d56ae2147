#include "report/output/SaveFileCommit.h"

#include <QSaveFile>

namespace vetrana {

bool writeWhole(QIODevice &device, const char *data, qint64 size)
{
    while (size > 0) {
        const qint64 written = device.write(data, size);
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

QString cancelWithReason(QSaveFile &file)
{
    const QString reason = file.errorString();
    file.cancelWriting();
    return reason;
}

bool commitWholeFile(QSaveFile &file, QString &reason)
{
    if (file.error() != QFileDevice::NoError || !file.flush()) {
        reason = cancelWithReason(file);
        return false;
    }
    if (file.commit())
        return true;
    reason = file.errorString();
    return false;
}

bool saveWholeFile(const QString &path, const QByteArray &bytes, QString &reason)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        reason = file.errorString();
        return false;
    }
    if (!writeWhole(file, bytes.constData(), bytes.size())) {
        reason = cancelWithReason(file);
        return false;
    }
    return commitWholeFile(file, reason);
}

} // namespace vetrana
