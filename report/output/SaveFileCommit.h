#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;
class QSaveFile;

namespace vetrana {

// Puts a QSaveFile's file in place only when every byte reached it. QSaveFile's commit()
// alone puts the file in place even when writing its last buffered bytes fails (a full
// disk): an empty or cut file would then stand where the old one was. False when anything
// failed, with the system's reason in reason; the old file then stays as it was.
bool commitWholeFile(QSaveFile &file, QString &reason);

// Writes every byte, asking again after a short write: a full disk first takes what fits
// without a reason, and only the write after it gives the system's. A file opened Unbuffered
// passes each write to the system, so its error is then the system's reason.
bool writeWhole(QIODevice &device, const char *data, qint64 size);

// Saves bytes at path in one step, written whole and committed as above: false with the
// system's reason when the file cannot be made or written.
bool saveWholeFile(const QString &path, const QByteArray &bytes, QString &reason);

// Drops what was written, keeping the reason the writing failed (cancelling the file replaces
// its error with one of its own).
QString cancelWithReason(QSaveFile &file);

} // namespace vetrana
