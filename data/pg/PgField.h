#pragma once

#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <optional>

namespace vetrana {

class PgQuery;

// A persistent result field of a query, bound to the column of the same name when the
// query opens; reads the current row.
class PgField : public QObject
{
    Q_OBJECT

public:
    enum class Kind { String, Float };

    PgField(PgQuery *query, const QString &objectName, const QString &fieldName, Kind kind,
            int width);

    const QString &fieldName() const { return m_fieldName; }
    Kind kind() const { return m_kind; }
    // Characters kept of a text; 0 for a number field.
    int width() const { return m_width; }

    bool isNull() const;
    // The text cut to the field's width; "" for NULL.
    QString asString() const;
    // The value's own bytes where they are asString()'s text in UTF-8 unchanged: a text, not
    // empty, read in UTF-8 (isUnchangedUtf8()) and of no more bytes than the field's width, so
    // that nothing is cut. Valid while the row is current; none otherwise.
    std::optional<QByteArrayView> asUtf8() const;
    // The number to the nearest double; 0 for NULL.
    double asFloat() const;

private:
    friend class PgQuery;
    // The column index in the query's result, -1 while the query is closed.
    void bindColumn(int column) { m_column = column; }

    PgQuery *m_query;
    QString m_fieldName;
    Kind m_kind;
    int m_width;
    int m_column = -1;
};

} // namespace vetrana
