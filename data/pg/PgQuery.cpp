#include "data/pg/PgQuery.h"

#include "data/FieldErrors.h"
#include "data/pg/PgColumnType.h"
#include "data/pg/PgConnection.h"
#include "data/pg/PgErrors.h"
#include "data/pg/PgField.h"
#include "data/pg/PgParameter.h"
#include "data/pg/PgStatement.h"

namespace vetrana {

PgQuery::PgQuery(QObject *parent)
    : QObject(parent)
{
}

PgQuery::~PgQuery() = default;

void PgQuery::setSql(const QStringList &lines)
{
    close();
    m_sql = lines;
}

PgConnection *PgQuery::connection() const
{
    return m_connection;
}

void PgQuery::setConnection(PgConnection *connection)
{
    close();
    m_connection = connection;
}

void PgQuery::setParamDate(const QString &name, QDate value)
{
    m_dates.insert(name.toLower(), value);
}

std::optional<QDate> PgQuery::paramDate(const QString &name) const
{
    const auto found = m_dates.constFind(name.toLower());
    if (found == m_dates.cend())
        return std::nullopt;
    return *found;
}

PgField *PgQuery::addStringField(const QString &objectName, const QString &fieldName, int width)
{
    m_fields.append(new PgField(this, objectName, fieldName, PgField::Kind::String, width));
    return m_fields.last();
}

PgField *PgQuery::addFloatField(const QString &objectName, const QString &fieldName)
{
    m_fields.append(new PgField(this, objectName, fieldName, PgField::Kind::Float, 0));
    return m_fields.last();
}

PgField *PgQuery::fieldByName(const QString &name) const
{
    for (PgField *field : m_fields) {
        if (field->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return field;
    }
    throw fielderrors::fieldNotFound(objectName(), name);
}

void PgQuery::open()
{
    if (m_active)
        return;
    const PgRequest sent = request();
    if (!m_connection)
        throw pgerrors::sqlError(objectName() + " has no connection");
    m_connection->open();
    openWithResult(m_connection->execute(sent.statement, sent.parameters));
}

PgRequest PgQuery::request()
{
    if (m_beforeOpen)
        m_beforeOpen(*this);
    const PgStatement statement = PgStatement::fromNamedParameters(m_sql.join('\n'));
    PgRequest request{statement.text, {}};
    for (const QString &name : statement.parameterNames) {
        const std::optional<QDate> date = paramDate(name);
        request.parameters.append(date ? PgParameter::date(*date) : PgParameter::null());
    }
    return request;
}

void PgQuery::openWithResult(PgResult result)
{
    close();
    if (!m_connection)
        throw pgerrors::sqlError(objectName() + " has no connection");
    m_codec = PgTextCodec(m_connection->codec().clientEncoding());
    m_result = std::move(result);
    try {
        bindFields();
    } catch (...) {
        close();
        throw;
    }
    m_row = 0;
    m_active = true;
}

void PgQuery::openWithPart(PgResult part)
{
    if (!m_active) {
        openWithResult(std::move(part));
        return;
    }
    m_result = std::move(part);
    m_row = 0;
}

void PgQuery::bindFields()
{
    for (PgField *field : m_fields) {
        int found = -1;
        for (int column = 0; column < m_result.columnCount() && found < 0; ++column) {
            if (decode(m_result.columnName(column)).compare(field->fieldName(), Qt::CaseInsensitive)
                == 0)
                found = column;
        }
        if (found < 0)
            throw fielderrors::fieldNotFound(objectName(), field->fieldName());
        const unsigned type = m_result.columnType(found);
        if (!PgColumnType::suits(field->kind(), type))
            throw fielderrors::typeMismatch(objectName(), field->fieldName(),
                                            PgColumnType::name(field->kind()),
                                            PgColumnType::name(type));
        field->bindColumn(found);
    }
}

void PgQuery::close() noexcept
{
    m_active = false;
    m_row = 0;
    m_result = PgResult();
    for (PgField *field : m_fields)
        field->bindColumn(-1);
}

void PgQuery::next()
{
    if (!eof())
        ++m_row;
}

int PgQuery::recordCount() const
{
    return m_result.rowCount();
}

bool PgQuery::isNull(int column) const
{
    return eof() || m_result.isNull(m_row, column);
}

QByteArrayView PgQuery::value(int column) const
{
    return eof() ? QByteArrayView() : m_result.value(m_row, column);
}

} // namespace vetrana
