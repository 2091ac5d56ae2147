#pragma once

#include "report/summary/RowSource.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace vetrana {

class LocalDatabase;
class LocalQuery;
class SummaryField;

// The full name of a summary row: nev, sor2, sor3 and sor4 joined by single spaces, each
// separator written even when a part is empty. The nev_teljes field keeps its first 200
// characters.
QString summaryFullName(const QString &nev, const QString &sor2, const QString &sor3,
                        const QString &sor4);
// A full name without the blanks at its end, which empty last parts leave there: the name as
// a cell or a message shows it.
QString fullNameWithoutTrailingBlanks(const QString &fullName);
// The caption of an ownership group: 1 is own packaging, anything else packaging of others.
QString summaryOwnershipCaption(int sajat);

// The summary query Query_ossz: the scratch table's rows summed per ownership and item, own
// packaging first, read only. It takes all its rows when it opens. Whenever it fetches a row
// (on open, first() and next()) it clears the calculated fields and runs its calc-fields
// handler before anything reads the row.
class SummaryQuery : public QObject, public RowSource
{
    Q_OBJECT

public:
    using CalcFieldsHandler = std::function<void(SummaryQuery &)>;

    static QString databaseName() { return QStringLiteral("Temp_data"); }
    // Sets nev_teljes and sajat_text of the current row from nev, sor2, sor3, sor4 and sajat.
    static void calcFields(SummaryQuery &query);

    explicit SummaryQuery(QObject *parent = nullptr);
    ~SummaryQuery() override;

    // The local database "Temp_data" that holds the scratch table; closes the query first.
    void setDatabase(LocalDatabase *database);
    QStringList sql() const;
    // The handler run for every fetched row; calcFields() until the owner sets its own.
    void setCalcFieldsHandler(CalcFieldsHandler handler);

    const QList<SummaryField *> &fields() const { return m_fields; }
    // Throws "Query_ossz: Field '<name>' not found" when no field has that name.
    SummaryField *fieldByName(const QString &name) const;

    // Runs the statement, binds the data fields by name and fetches the first row. Does
    // nothing when open. On failure it throws and stays closed.
    void open();
    // The rows read one by one as the query moves on instead of held (LocalQuery's
    // setForwardOnly()), for a reader that goes through them once or twice; recordCount() is
    // then -1 until they have been read to their end.
    void setForwardOnly(bool forwardOnly);
    void close() noexcept;
    bool active() const noexcept;

    void first() override;
    void next() override;
    bool eof() const override;
    int recordCount() const override;
    QString displayText(const QString &field) const override;
    std::optional<double> floatValue(const QString &field) const override;
    int intValue(const QString &field) const override;

private:
    void addFields();
    void bindDataFields();
    void fetchRow();
    SummaryField *findField(const QString &name) const noexcept;
    const SummaryField *currentRowField(const QString &name) const noexcept;

    LocalQuery *m_query;
    QList<SummaryField *> m_fields;
    // The result column of each data field, in the order of m_fields; -1 for calculated ones.
    std::vector<int> m_columns;
    CalcFieldsHandler m_calcFields;
};

} // namespace vetrana
