#include "data/local/LocalTransaction.h"

#include "data/local/LocalDatabase.h"
#include "data/local/LocalErrors.h"
#include "data/local/SqliteConnection.h"

namespace vetrana {

LocalTransaction::LocalTransaction(LocalDatabase &database, Unfinished unfinished)
    : m_database(&database)
    , m_unfinished(unfinished)
{
    database.connection().exec(QStringLiteral("begin"));
}

LocalTransaction::~LocalTransaction()
{
    // SQLite itself ends a transaction on some failures (a full disk); then nothing is left.
    if (m_done || !m_database || !m_database->connected()
        || !m_database->connection().inTransaction())
        return;
    SqliteConnection &connection = m_database->connection();
    if (m_unfinished == Unfinished::Keep && connection.execQuietly("commit"))
        return;
    connection.execQuietly("rollback");
}

void LocalTransaction::commit()
{
    if (!m_database)
        throw localerrors::noDatabase(QStringLiteral("LocalTransaction"));
    m_database->connection().exec(QStringLiteral("commit"));
    m_done = true;
}

void LocalTransaction::rollBack() noexcept
{
    if (m_done || !m_database || !m_database->connected())
        return;
    m_database->connection().execQuietly("rollback");
    m_done = true;
}

} // namespace vetrana
