#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

class QIODevice;

namespace vetrana {

// A QSaveFile that keeps the system's reason when writing fails. Qt's own text for a full disk
// is English, and a write cut short by it carries no reason at all; opened Unbuffered, each
// write reaches the system at once, and the error code it left is kept.
class SaveFile : public QSaveFile
{
public:
    using QSaveFile::QSaveFile;

    // Opens for writing, Unbuffered.
    bool open();
    // Why writing failed: the system's text for the code it gave, else the file's error.
    QString failureReason() const;

protected:
    qint64 writeData(const char *data, qint64 size) override;

private:
    int m_systemError = 0;
};

// Puts the file in place only when every byte reached it. QSaveFile's commit() alone puts
// the file in place even when writing its last buffered bytes fails (a full disk): an empty
// or cut file would then stand where the old one was. False when anything failed, with the
// reason; the old file then stays as it was.
bool commitWholeFile(SaveFile &file, QString &reason);

// Writes every byte, asking again after a short write: a full disk first takes what fits,
// and only the write after it gives the system's reason.
bool writeWhole(QIODevice &device, const char *data, qint64 size);

// Drops what was written, keeping the reason the writing failed (cancelling the file replaces
// its error with one of its own).
QString cancelWithReason(SaveFile &file);

// Saves bytes at path in one step, written whole and committed as above: false with the
// reason when the file cannot be made or written.
bool saveWholeFile(const QString &path, const QByteArray &bytes, QString &reason);

} // namespace vetrana
