#include "data/local/LocalQuery.h"

#include "data/Error.h"
#include "data/FieldErrors.h"
#include "data/local/LocalDatabase.h"
#include "data/local/LocalErrors.h"
#include "data/local/SqliteConnection.h"
#include "data/local/SqliteStatement.h"

namespace vetrana {

LocalQuery::LocalQuery(QObject *parent)
    : QObject(parent)
{
}

LocalQuery::~LocalQuery() = default;

void LocalQuery::setDatabase(LocalDatabase *database)
{
    close();
    if (m_database)
        disconnect(m_database, nullptr, this, nullptr);
    m_database = database;
    if (database)
        connect(database, &LocalDatabase::closing, this, &LocalQuery::close);
}

void LocalQuery::setSql(const QStringList &lines)
{
    close();
    m_sql = lines;
}

void LocalQuery::setForwardOnly(bool forwardOnly)
{
    close();
    m_forwardOnly = forwardOnly;
}

void LocalQuery::open()
{
    if (m_active)
        return;
    if (!m_database)
        throw localerrors::noDatabase(objectName());
    SqliteStatement statement = m_database->connection().prepare(m_sql.join(u'\n'));
    QStringList names;
    for (int i = 0; i < statement.columnCount(); ++i)
        names << statement.columnName(i);
    if (m_forwardOnly) {
        // Its first row decides whether it opens, as taking all rows would.
        const bool empty = !statement.step();
        m_names = std::move(names);
        m_statement = std::make_unique<SqliteStatement>(std::move(statement));
        m_rows = {QList<QVariant>(m_names.size())};
        m_row = 0;
        m_atEnd = empty;
        if (empty)
            m_readCount = 0;
        else
            stepped();
        m_active = true;
        return;
    }
    QList<QList<QVariant>> rows;
    while (statement.step()) {
        QList<QVariant> row;
        row.reserve(names.size());
        for (int i = 0; i < names.size(); ++i)
            row << statement.column(i);
        rows << std::move(row);
    }
    m_names = std::move(names);
    m_rows = std::move(rows);
    m_row = 0;
    m_active = true;
}

void LocalQuery::close() noexcept
{
    m_active = false;
    m_names.clear();
    m_rows.clear();
    m_row = 0;
    m_statement.reset();
    m_atEnd = false;
    m_readCount = -1;
    m_stepFailure.reset();
}

bool LocalQuery::eof() const noexcept
{
    return m_statement ? m_atEnd : m_row >= recordCount();
}

void LocalQuery::first() noexcept
{
    if (m_statement && m_row > 0) {
        m_statement->reset();
        m_row = -1;
        stepForward();
        return;
    }
    m_row = 0;
}

void LocalQuery::next() noexcept
{
    if (m_statement) {
        if (!m_atEnd)
            stepForward();
        return;
    }
    if (m_row < recordCount())
        ++m_row;
}

void LocalQuery::prior() noexcept
{
    if (!m_statement && m_row > 0)
        --m_row;
}

void LocalQuery::stepForward() noexcept
{
    ++m_row;
    m_stepFailure.reset();
    try {
        m_atEnd = !m_statement->step();
        if (m_atEnd)
            m_readCount = m_row;
        else
            stepped();
    } catch (const Error &failure) {
        // Not the end: reading the row that could not be had throws it.
        m_stepFailure = failure;
    }
}

void LocalQuery::stepped()
{
    QList<QVariant> &row = m_rows.first();
    for (int i = 0; i < m_names.size(); ++i)
        row[i] = m_statement->column(i);
}

int LocalQuery::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int LocalQuery::requireField(const QString &name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw fielderrors::fieldNotFound(objectName(), name);
    return index;
}

QVariant LocalQuery::value(int column) const
{
    if (!m_active)
        throw localerrors::closedDataSet(objectName());
    if (column < 0 || column >= m_names.size())
        throw fielderrors::fieldNotFound(objectName(), QString::number(column));
    if (eof())
        throw localerrors::noCurrentRow(objectName());
    if (m_stepFailure)
        throw *m_stepFailure;
    return m_rows.at(m_statement ? 0 : m_row).at(column);
}

QVariant LocalQuery::value(const QString &name) const
{
    if (!m_active)
        throw localerrors::closedDataSet(objectName());
    return value(requireField(name));
}

QString LocalQuery::asString(const QString &name) const
{
    return value(name).toString();
}

int LocalQuery::asInteger(const QString &name) const
{
    return value(name).toInt();
}

double LocalQuery::asFloat(const QString &name) const
{
    return value(name).toDouble();
}

} // namespace vetrana
