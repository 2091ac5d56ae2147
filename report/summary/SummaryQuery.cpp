/*
 * Runs a grouped sum over the scratch table and presents it row by row through field objects.
 * After the inner query opens or moves, fetchRow() copies the bound columns into the data fields,
 * and the handler then derives the calculated ones from them. The RowSource readers give an empty
 * result for an unknown field, where fieldByName() throws. setDatabase() and setForwardOnly()
 * close the query, so they belong before open().
 */
#include "report/summary/SummaryQuery.h"

#include "data/FieldErrors.h"
#include "data/local/LocalDatabase.h"
#include "data/local/LocalQuery.h"
#include "data/scratch/ScratchTable.h"
#include "report/summary/SummaryField.h"

#include <QStringBuilder>

namespace vetrana {

namespace {

// The fields only carry this text as their displayFormat(). SummaryField::displayText() formats
// through formatNumberMask() without reading it, so a change here alone does not alter what is
// printed.
const QString numberMask = QStringLiteral("###,###,###,###,###,##0");

} // namespace

QString summaryFullName(const QString &nev, const QString &sor2, const QString &sor3,
                        const QString &sor4)
{
    // One allocation for the joined text.
    return nev % u' ' % sor2 % u' ' % sor3 % u' ' % sor4;
}

QString fullNameWithoutTrailingBlanks(const QString &fullName)
{
    // "Láda" with three empty parts arrives with three blanks behind it and leaves as "Láda"; a
    // name of blanks alone becomes empty.
    qsizetype end = fullName.size();
    while (end > 0 && fullName[end - 1] == u' ')
        --end;
    return fullName.first(end);
}

// A row whose sajat is null reads as 0 through asInteger() and so gets the second caption.
QString summaryOwnershipCaption(int sajat)
{
    return sajat == 1 ? QStringLiteral("Saját göngyöleg készlet")
                      : QStringLiteral("Itt lévő, más tulajdonában levő göngyöleg készlet");
}

void SummaryQuery::calcFields(SummaryQuery &query)
{
    const auto text = [&query](const QString &name) {
        return query.fieldByName(name)->asString();
    };
    // The parts can hold 100 + 100 + 100 + 20 characters, 323 with the three blanks, so
    // setAsString() may cut the end of a long name at the field's 200.
    query.fieldByName(QStringLiteral("nev_teljes"))
        ->setAsString(summaryFullName(text(QStringLiteral("nev")), text(QStringLiteral("sor2")),
                                      text(QStringLiteral("sor3")), text(QStringLiteral("sor4"))));
    query.fieldByName(QStringLiteral("sajat_text"))
        ->setAsString(
            summaryOwnershipCaption(query.fieldByName(QStringLiteral("sajat"))->asInteger()));
}

SummaryQuery::SummaryQuery(QObject *parent)
    : QObject(parent)
    , m_query(new LocalQuery(this))
    , m_calcFields(&SummaryQuery::calcFields)
{
    // Set before the rest because the inner query and addFields() both read it; the field keszlet,
    // for one, gets the object name Query_osszkeszlet.
    setObjectName(QStringLiteral("Query_ossz"));
    // The inner query's messages name the component the user knows.
    m_query->setObjectName(objectName());
    // The sums keep the names keszlet and keszlet_ertek because bindDataFields() looks the columns
    // up by field name. Ordering by sajat first keeps the rows of one ownership together.
    m_query->setSql({
        QStringLiteral("select sajat, nev, sor2, sor3, sor4, mee, sum(keszlet) as keszlet, "
                       "sum(keszlet_ertek) as keszlet_ertek"),
        QStringLiteral("  from vetrana"),
        QStringLiteral("group by sajat, nev, sor2, sor3, sor4, mee"),
        QStringLiteral("order by sajat desc, nev, sor2, sor3, sor4, mee"),
        QString(),
    });
    addFields();
}

SummaryQuery::~SummaryQuery() = default;

void SummaryQuery::addFields()
{
    using Kind = SummaryField::Kind;
    using Type = SummaryField::Type;
    struct Declaration
    {
        const char *name;
        Kind kind;
        Type type;
        int width;
        QString displayFormat;
    };
    // The order here becomes that of fields() and of m_columns, which run in parallel by index.
    const Declaration declarations[] = {
        {"nev", Kind::Data, Type::String, 100, {}},
        {"sor2", Kind::Data, Type::String, 100, {}},
        {"sor3", Kind::Data, Type::String, 100, {}},
        {"sor4", Kind::Data, Type::String, 20, {}},
        {"mee", Kind::Data, Type::String, 10, {}},
        {"sajat", Kind::Data, Type::Integer, 0, {}},
        {"keszlet", Kind::Data, Type::Float, 0, numberMask},
        {"keszlet_ertek", Kind::Data, Type::Float, 0, numberMask},
        {"nev_teljes", Kind::Calculated, Type::String, 200, {}},
        {"sajat_text", Kind::Calculated, Type::String, 100, {}},
    };
    for (const Declaration &d : declarations) {
        const QString name = QLatin1String(d.name);
        // Each field is a child of this object, which deletes it; m_fields holds plain pointers.
        m_fields.append(new SummaryField(this, objectName() + name, name, d.kind, d.type, d.width,
                                         d.displayFormat));
    }
    m_columns.assign(m_fields.size(), -1);
}

void SummaryQuery::setDatabase(LocalDatabase *database)
{
    // Closing drops the values and column numbers that came from the former database.
    close();
    m_query->setDatabase(database);
}

QStringList SummaryQuery::sql() const
{
    return m_query->sql();
}

// Takes effect with the next fetched row; the current row keeps what the former handler set.
void SummaryQuery::setCalcFieldsHandler(CalcFieldsHandler handler)
{
    m_calcFields = std::move(handler);
}

SummaryField *SummaryQuery::findField(const QString &name) const noexcept
{
    for (SummaryField *field : m_fields) {
        if (field->fieldName() == name)
            return field;
    }
    return nullptr;
}

SummaryField *SummaryQuery::fieldByName(const QString &name) const
{
    if (SummaryField *field = findField(name))
        return field;
    throw fielderrors::fieldNotFound(objectName(), name);
}

void SummaryQuery::open()
{
    if (active())
        return;
    // The statement reads the scratch table by its name, also on a database reopened since the
    // table was last touched.
    if (LocalDatabase *database = m_query->database(); database && database->connected())
        database->attachTable(scratchTableName());
    m_query->open();
    // The inner query is already open when a data column turns out to be missing, so close() has
    // to undo that as well as any columns bound so far before the error goes on to the caller.
    try {
        bindDataFields();
    } catch (...) {
        close();
        throw;
    }
    fetchRow();
}

void SummaryQuery::setForwardOnly(bool forwardOnly)
{
    close();
    m_query->setForwardOnly(forwardOnly);
}

void SummaryQuery::close() noexcept
{
    m_query->close();
    for (SummaryField *field : m_fields)
        field->clear();
    m_columns.assign(m_fields.size(), -1);
}

bool SummaryQuery::active() const noexcept
{
    return m_query->active();
}

// Binding by name leaves the order of the select list free. Calculated fields are passed over
// because the result has no column for them, and their entry stays -1.
void SummaryQuery::bindDataFields()
{
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i]->kind() != SummaryField::Kind::Data)
            continue;
        const int column = m_query->fieldIndex(m_fields[i]->fieldName());
        if (column < 0)
            throw fielderrors::fieldNotFound(objectName(), m_fields[i]->fieldName());
        m_columns[static_cast<std::size_t>(i)] = column;
    }
}

void SummaryQuery::fetchRow()
{
    // Cleared before the end is tested, so that past the last row the fields are null and do not
    // go on showing the row before.
    for (SummaryField *field : m_fields)
        field->clear();
    if (!active() || m_query->eof())
        return;
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (const int column = m_columns[static_cast<std::size_t>(i)]; column >= 0)
            m_fields[i]->setValue(m_query->value(column));
    }
    // Runs last, since it reads the data fields set just above. It must not call first() or
    // next(), which would come back into this method. With an empty handler the calculated fields
    // stay null.
    if (m_calcFields)
        m_calcFields(*this);
}

void SummaryQuery::first()
{
    m_query->first();
    fetchRow();
}

void SummaryQuery::next()
{
    m_query->next();
    fetchRow();
}

bool SummaryQuery::eof() const
{
    // A closed query counts as being at its end, so a loop over it runs zero times.
    return !active() || m_query->eof();
}

int SummaryQuery::recordCount() const
{
    return active() ? m_query->recordCount() : 0;
}

const SummaryField *SummaryQuery::currentRowField(const QString &name) const noexcept
{
    return eof() ? nullptr : findField(name);
}

QString SummaryQuery::displayText(const QString &field) const
{
    const SummaryField *found = currentRowField(field);
    return found ? found->displayText() : QString();
}

std::optional<double> SummaryQuery::floatValue(const QString &field) const
{
    const SummaryField *found = currentRowField(field);
    return found ? found->asFloat() : std::nullopt;
}

int SummaryQuery::intValue(const QString &field) const
{
    const SummaryField *found = currentRowField(field);
    return found ? found->asInteger() : 0;
}

} // namespace vetrana
