/*
 * Carries bytes into a QSaveFile and lets it replace the old file only after a successful flush,
 * holding on to the errno of the first step that failed.
 */
#include "report/output/SaveFileCommit.h"

#include "data/platform/SystemErrorText.h"

#include <cerrno>

namespace vetrana {

bool SaveFile::open()
{
    // A call that succeeds need not reset errno, so an older code left there would be taken for
    // this call's.
    errno = 0;
    const bool opened = QSaveFile::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    if (!opened)
        m_systemError = errno;
    return opened;
}

QString SaveFile::failureReason() const
{
    return m_systemError != 0 ? systemErrorText(m_systemError) : errorString();
}

qint64 SaveFile::writeData(const char *data, qint64 size)
{
    errno = 0;
    const qint64 written = QSaveFile::writeData(data, size);
    // The first code is kept, so a later failure can't hide the one that started the trouble.
    if (written < size && errno != 0 && m_systemError == 0)
        m_systemError = errno;
    return written;
}

bool writeWhole(QIODevice &device, const char *data, qint64 size)
{
    while (size > 0) {
        const qint64 written = device.write(data, size);
        // Zero counts as failure too; otherwise a device that takes nothing would keep the loop
        // running forever.
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

QString cancelWithReason(SaveFile &file)
{
    const QString reason = file.failureReason();
    file.cancelWriting();
    return reason;
}

bool commitWholeFile(SaveFile &file, QString &reason)
{
    if (file.error() != QFileDevice::NoError || !file.flush()) {
        reason = cancelWithReason(file);
        return false;
    }
    if (file.commit())
        return true;
    reason = file.failureReason();
    return false;
}

bool saveWholeFile(const QString &path, const QByteArray &bytes, QString &reason)
{
    SaveFile file(path);
    if (!file.open()) {
        reason = file.failureReason();
        return false;
    }
    if (!writeWhole(file, bytes.constData(), bytes.size())) {
        reason = cancelWithReason(file);
        return false;
    }
    return commitWholeFile(file, reason);
}

} // namespace vetrana
