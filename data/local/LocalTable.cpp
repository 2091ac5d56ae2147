#include "data/local/LocalTable.h"

#include "data/FieldErrors.h"
#include "data/TextWidth.h"
#include "data/Utf8Text.h"
#include "data/local/LocalDatabase.h"
#include "data/local/LocalErrors.h"
#include "data/local/LocaleCollation.h"
#include "data/local/SqliteConnection.h"
#include "data/local/SqliteStatement.h"

#include <QStringList>

namespace vetrana {

namespace {

QString typeName(LocalFieldType type)
{
    switch (type) {
    case LocalFieldType::Integer:
        return QStringLiteral("Integer");
    case LocalFieldType::Float:
        return QStringLiteral("Float");
    case LocalFieldType::String:
        break;
    }
    return QStringLiteral("String");
}

QString columnDefinition(const LocalColumn &column)
{
    const QString name = SqliteConnection::quoteIdentifier(column.name);
    switch (column.type) {
    case LocalFieldType::Integer:
        return name + QStringLiteral(" integer");
    case LocalFieldType::Float:
        return name + QStringLiteral(" real");
    case LocalFieldType::String:
        break;
    }
    return name + QStringLiteral(" text collate ") + QLatin1String(LocaleCollation::name);
}

bool suits(LocalFieldType column, LocalFieldType value)
{
    return column == value || (column == LocalFieldType::Float && value == LocalFieldType::Integer);
}

} // namespace

LocalTable::LocalTable(QObject *parent)
    : QObject(parent)
{
}

LocalTable::~LocalTable() = default;

void LocalTable::setDatabase(LocalDatabase *database)
{
    close();
    if (m_database)
        disconnect(m_database, nullptr, this, nullptr);
    m_database = database;
    if (database)
        connect(database, &LocalDatabase::closing, this, &LocalTable::close);
}

QString LocalTable::componentName() const
{
    return objectName().isEmpty() ? m_tableName : objectName();
}

QString LocalTable::qualifiedName() const
{
    const QString name = SqliteConnection::quoteIdentifier(m_tableName);
    return name + u'.' + name;
}

LocalDatabase &LocalTable::attachedDatabase() const
{
    if (!m_database)
        throw localerrors::noDatabase(componentName());
    m_database->attachTable(m_tableName);
    return *m_database;
}

void LocalTable::createTable()
{
    close();
    LocalDatabase &database = attachedDatabase();
    QStringList definitions;
    for (const LocalColumn &column : m_columns)
        definitions << columnDefinition(column);
    database.connection().exec(QStringLiteral("drop table if exists %1; create table %1 (%2)")
                                   .arg(qualifiedName(), definitions.join(QStringLiteral(", "))));
}

void LocalTable::emptyTable()
{
    if (active())
        throw localerrors::openDataSet(componentName());
    attachedDatabase().connection().exec(QStringLiteral("delete from %1").arg(qualifiedName()));
}

void LocalTable::removeRowsFrom(qint64 position)
{
    SqliteStatement remove = attachedDatabase().connection().prepare(
        QStringLiteral("delete from %1 where rowid >= ?1").arg(qualifiedName()));
    remove.bind(1, position);
    remove.step();
}

void LocalTable::open()
{
    if (active())
        return;
    LocalDatabase &database = attachedDatabase();
    // The row's position is its rowid, SQLite's own order of a table's rows.
    QStringList names{QStringLiteral("rowid")};
    QStringList parameters{QStringLiteral("?1")};
    for (const LocalColumn &column : m_columns) {
        names << SqliteConnection::quoteIdentifier(column.name);
        parameters << QStringLiteral("?%1").arg(parameters.size() + 1);
    }
    const QString sql = QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(qualifiedName(), names.join(u','), parameters.join(u','));
    m_insert = std::make_unique<SqliteStatement>(database.connection().prepare(sql));
}

void LocalTable::close() noexcept
{
    m_pending.reset();
    m_position.reset();
    m_insert.reset();
}

void LocalTable::append()
{
    if (!active())
        throw localerrors::closedDataSet(componentName());
    if (m_pending)
        post();
    m_pending.emplace(m_columns.size());
    m_position.reset();
}

int LocalTable::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    throw fielderrors::fieldNotFound(componentName(), name);
}

std::size_t LocalTable::pendingColumn(int column, LocalFieldType valueType) const
{
    if (!m_pending)
        throw localerrors::notEditing(componentName());
    if (column < 0 || column >= m_columns.size())
        throw fielderrors::fieldNotFound(componentName(), QString::number(column));
    const LocalColumn &declared = m_columns.at(column);
    if (!suits(declared.type, valueType))
        throw fielderrors::typeMismatch(componentName(), declared.name, typeName(declared.type),
                                        typeName(valueType));
    return std::size_t(column);
}

void LocalTable::setField(const QString &name, const QString &value)
{
    if (!m_pending)
        throw localerrors::notEditing(componentName());
    setFieldAt(fieldIndex(name), value);
}

void LocalTable::setField(const QString &name, int value)
{
    if (!m_pending)
        throw localerrors::notEditing(componentName());
    setFieldAt(fieldIndex(name), value);
}

void LocalTable::setField(const QString &name, double value)
{
    if (!m_pending)
        throw localerrors::notEditing(componentName());
    setFieldAt(fieldIndex(name), value);
}

void LocalTable::setFieldAt(int column, const QString &value)
{
    const std::size_t index = pendingColumn(column, LocalFieldType::String);
    const int width = m_columns.at(column).width;
    (*m_pending)[index] = (width > 0 ? truncatedToWidth(value, width) : value).toUtf8();
}

void LocalTable::setUtf8FieldAt(int column, QByteArrayView utf8)
{
    const std::size_t index = pendingColumn(column, LocalFieldType::String);
    const int width = m_columns.at(column).width;
    // No more UTF-16 units than bytes: within the width nothing is cut.
    if (!utf8.isEmpty() && (width <= 0 || utf8.size() <= width) && isUnchangedUtf8(utf8))
        (*m_pending)[index] = utf8.toByteArray();
    else
        setFieldAt(column, QString::fromUtf8(utf8));
}

void LocalTable::setFieldAt(int column, int value)
{
    const std::size_t index = pendingColumn(column, LocalFieldType::Integer);
    if (m_columns.at(column).type == LocalFieldType::Float)
        (*m_pending)[index] = double(value);
    else
        (*m_pending)[index] = qint64(value);
}

void LocalTable::setRowPosition(qint64 position)
{
    if (!m_pending)
        throw localerrors::notEditing(componentName());
    m_position = position;
}

void LocalTable::setFieldAt(int column, double value)
{
    (*m_pending)[pendingColumn(column, LocalFieldType::Float)] = value;
}

void LocalTable::post()
{
    if (!m_pending)
        throw localerrors::notEditing(componentName());
    try {
        if (m_position)
            m_insert->bind(1, *m_position);
        else
            m_insert->bindNull(1);
        for (std::size_t i = 0; i < m_pending->size(); ++i) {
            const int parameter = int(i) + 2;
            std::visit(
                [this, parameter](const auto &value) {
                    using Value = std::decay_t<decltype(value)>;
                    if constexpr (std::is_same_v<Value, std::monostate>)
                        m_insert->bindNull(parameter);
                    else if constexpr (std::is_same_v<Value, QByteArray>)
                        m_insert->bindUtf8Unowned(parameter, value);
                    else
                        m_insert->bind(parameter, value);
                },
                (*m_pending)[i]);
        }
        m_insert->step();
    } catch (...) {
        // The row stays begun, as after any failed write; closing drops it.
        m_insert->reset();
        throw;
    }
    m_insert->reset();
    m_pending.reset();
    m_position.reset();
}

} // namespace vetrana
