#include "data/local/LocalDatabase.h"

#include "data/local/LocalErrors.h"
#include "data/local/LocaleCollation.h"
#include "data/local/SqliteConnection.h"
#include "data/local/SqliteStatement.h"
#include "data/platform/FolderLock.h"
#include "data/platform/PrivateFile.h"

#include <QDir>
#include <QLocale>

namespace vetrana {

namespace {

const QString pathKey = QStringLiteral("path=");

} // namespace

QString LocalDatabase::tableFileName(const QString &tableName)
{
    return tableName + QStringLiteral(".db");
}

LocalDatabase::LocalDatabase(QObject *parent)
    : QObject(parent)
{
}

LocalDatabase::~LocalDatabase()
{
    close();
}

QString LocalDatabase::folder() const
{
    for (const QString &line : m_params) {
        if (!line.startsWith(pathKey, Qt::CaseInsensitive))
            continue;
        const QString path = line.mid(pathKey.size()).trimmed();
        if (path.isEmpty())
            return {};
        const QString absolute = QDir(path).absolutePath();
        return absolute.endsWith(u'/') ? absolute : absolute + u'/';
    }
    return {};
}

QString LocalDatabase::tableFilePath(const QString &tableName) const
{
    return folder() + tableFileName(tableName);
}

void LocalDatabase::open()
{
    if (connected())
        return;
    const QString dir = folder();
    if (dir.isEmpty())
        throw localerrors::noFolder(m_databaseName);
    auto lock = FolderLock::tryAcquire(dir + lockFileName());
    m_heldByAnother = lock ? QString() : dir;
    if (!lock)
        throw localerrors::folderInUse(dir);
    auto connection = std::make_unique<SqliteConnection>();
    LocaleCollation::registerWith(*connection, QLocale());
    m_lock = std::move(lock);
    m_connection = std::move(connection);
    m_attached.clear();
}

void LocalDatabase::close() noexcept
{
    closeHoldingLock();
}

std::unique_ptr<FolderLock> LocalDatabase::closeHoldingLock() noexcept
{
    if (!connected())
        return nullptr;
    Q_EMIT closing();
    m_connection.reset();
    m_attached.clear();
    return std::move(m_lock);
}

SqliteConnection &LocalDatabase::connection() const
{
    if (!m_connection && !m_heldByAnother.isEmpty())
        throw localerrors::folderInUse(m_heldByAnother);
    if (!m_connection)
        throw localerrors::databaseNotOpen(m_databaseName);
    return *m_connection;
}

void LocalDatabase::attachTable(const QString &tableName)
{
    SqliteConnection &db = connection();
    if (m_attached.contains(tableName))
        return;
    const QString path = tableFilePath(tableName);
    createPrivateFileIfMissing(path);
    SqliteStatement attach = db.prepare(QStringLiteral("attach database ?1 as ?2"));
    attach.bind(1, path);
    attach.bind(2, tableName);
    attach.step();
    // Scratch rows, made anew on every refresh and deleted at every start: nothing in them
    // needs to survive a crash of the system, so the file is not synced to the disk; the
    // journal that rolls a transaction back is kept in memory.
    db.exec(QStringLiteral("pragma %1.synchronous = off; pragma %1.journal_mode = memory")
                .arg(SqliteConnection::quoteIdentifier(tableName)));
    m_attached.insert(tableName);
}

} // namespace vetrana
