#pragma once

#include <QString>
#include <QTemporaryDir>

namespace vetrana::test {

// A private folder for one test, removed with everything in it when the test ends.
class TempDir
{
public:
    TempDir();

    QString path() const { return m_dir.path(); }
    // The path of a file inside the folder.
    QString file(const QString &name) const { return m_dir.filePath(name); }
    // Writes bytes to a file inside the folder and returns its path.
    QString write(const QString &name, const QByteArray &bytes) const;

private:
    QTemporaryDir m_dir;
};

} // namespace vetrana::test
