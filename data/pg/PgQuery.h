#pragma once

#include "data/pg/PgRequest.h"
#include "data/pg/PgResult.h"
#include "data/pg/PgTextCodec.h"

#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vetrana {

class PgConnection;
class PgField;

// A read-only query: a statement whose ":name" tokens are date parameters, run on a
// connection, its whole result held and read row by row through persistent fields.
class PgQuery : public QObject
{
    Q_OBJECT

public:
    explicit PgQuery(QObject *parent = nullptr);
    ~PgQuery() override;

    QStringList sql() const { return m_sql; }
    void setSql(const QStringList &lines);
    PgConnection *connection() const;
    // Closes the query first when it is open.
    void setConnection(PgConnection *connection);
    void setParamDate(const QString &name, QDate value);
    std::optional<QDate> paramDate(const QString &name) const;
    // Runs at the start of every open(), before anything is sent.
    void setBeforeOpen(std::function<void(PgQuery &)> handler)
    {
        m_beforeOpen = std::move(handler);
    }

    // Persistent fields, owned by the query as child objects.
    PgField *addStringField(const QString &objectName, const QString &fieldName, int width);
    PgField *addFloatField(const QString &objectName, const QString &fieldName);
    const QList<PgField *> &fields() const { return m_fields; }
    // Throws "<query>: Field '<name>' not found" when no field has that name.
    PgField *fieldByName(const QString &name) const;

    // Runs the hook, opens the connection when needed, sends the statement, receives the
    // whole result and binds the fields; positioned on the first row. Does nothing when
    // the query is open. On failure it throws and stays closed.
    void open();
    // The two halves of open() for a caller that talks to the server itself: what to send
    // (the hook runs first), and the result it received for that on this query's
    // connection, which the query then holds as open() would.
    PgRequest request();
    void openWithResult(PgResult result);
    // The next part of a result that arrives in parts (row by row): an open query holds it
    // in place of the part before, its fields bound as they were, positioned on its first
    // row; a closed one opens with it as openWithResult() does.
    void openWithPart(PgResult part);
    void close() noexcept;
    bool active() const { return m_active; }

    void first() { m_row = 0; }
    void next();
    bool eof() const { return m_row >= recordCount(); }
    int recordCount() const;

    // For the fields: the current row's raw value of a column and its decoding.
    bool isNull(int column) const;
    QByteArrayView value(int column) const;
    QString decode(QByteArrayView bytes) const { return m_codec.decode(bytes); }
    bool readsUtf8() const { return m_codec.isUtf8(); }

private:
    void bindFields();

    QStringList m_sql;
    QPointer<PgConnection> m_connection;
    QMap<QString, QDate> m_dates;
    std::function<void(PgQuery &)> m_beforeOpen;
    QList<PgField *> m_fields;
    PgResult m_result;
    PgTextCodec m_codec;
    int m_row = 0;
    bool m_active = false;
};

} // namespace vetrana
