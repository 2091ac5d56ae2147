#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace vetrana {

class FolderLock;
class SqliteConnection;

// A database that is a folder of table files, named by a "path=" parameter line. Table T
// lives in the file <folder>T.db. While open, the database holds the folder's lock file
// "PARADOX.LCK", so a second open database on the same folder (another copy of the
// program, or another object) fails to open instead of touching the first one's files.
//
// The tables hold scratch data that the program makes anew: their files are not synced to the
// disk, and a crash mid-write may leave a file that only the next preparation (which deletes
// it) can use. A transaction still rolls back.
//
// Texts of the tables compare by the user's locale through the collation LOCALE
// (see LocaleCollation.h), fixed when the database opens.
class LocalDatabase : public QObject
{
    Q_OBJECT

public:
    static QString lockFileName() { return QStringLiteral("PARADOX.LCK"); }
    static QString tableFileName(const QString &tableName);

    explicit LocalDatabase(QObject *parent = nullptr);
    ~LocalDatabase() override;

    QString databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString &name) { m_databaseName = name; }
    // Kept as set: the folder engine is the only driver there is.
    QString driverName() const { return m_driverName; }
    void setDriverName(const QString &name) { m_driverName = name; }
    // Take effect at the next open().
    QStringList params() const { return m_params; }
    void setParams(const QStringList &lines) { m_params = lines; }

    // The folder of the "path=" line, ending in "/"; empty without such a line.
    QString folder() const;
    // The data file of a table in this database's folder.
    QString tableFilePath(const QString &tableName) const;

    // Takes the folder's lock and opens the engine. Throws Error when the folder cannot
    // be used or is in use by another open database. Does nothing when open.
    void open();
    // Closes every table and query open on this database first.
    void close() noexcept;
    // The same, handing the folder's lock to the caller: its files are closed, so they can be
    // deleted everywhere, and no other copy can take the folder meanwhile. Null when closed.
    std::unique_ptr<FolderLock> closeHoldingLock() noexcept;
    bool connected() const noexcept { return m_connection != nullptr; }

    // For the tables, queries and transactions of this database; throw Error when closed,
    // saying that another copy of the program holds the folder when that kept it from opening.
    SqliteConnection &connection() const;
    // Makes the table's file, created with mode 0600 when missing, reachable under the
    // table's name for the statements of this connection.
    void attachTable(const QString &tableName);

Q_SIGNALS:
    // Sent by close() before the engine shuts; tables and queries close themselves.
    void closing();

private:
    QString m_databaseName;
    QString m_driverName;
    QStringList m_params;
    std::unique_ptr<FolderLock> m_lock;
    QString m_heldByAnother; // the folder whose lock another holder had at the last open()
    std::unique_ptr<SqliteConnection> m_connection;
    QSet<QString> m_attached;
};

} // namespace vetrana
