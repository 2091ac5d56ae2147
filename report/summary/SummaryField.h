#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace vetrana {

// A field of the summary query: a data field bound by name to a result column, or a
// calculated one that the query's calc-fields handler sets for each fetched row. It holds
// the current row's value.
class SummaryField : public QObject
{
    Q_OBJECT

public:
    enum class Kind { Data, Calculated };
    enum class Type { String, Integer, Float };

    SummaryField(QObject *query, const QString &objectName, const QString &fieldName, Kind kind,
                 Type type, int width = 0, const QString &displayFormat = {});

    const QString &fieldName() const { return m_fieldName; }
    Kind kind() const { return m_kind; }
    Type type() const { return m_type; }
    // Characters kept of a text; 0 for a number field.
    int width() const { return m_width; }
    const QString &displayFormat() const { return m_displayFormat; }

    bool isNull() const { return m_value.isNull(); }
    // "" without a value.
    QString asString() const;
    // 0 without a value or when the value is no whole number.
    int asInteger() const;
    // No value when the field has none or it is not a number.
    std::optional<double> asFloat() const;
    // What a report prints: texts as they are, integers in decimal, floats through the
    // number mask; "" when the value is missing or unreadable.
    QString displayText() const;

    // A text is cut to the field's width; a null QVariant clears the value.
    void setValue(const QVariant &value);
    void setAsString(const QString &value) { setValue(value); }
    void clear() { m_value.clear(); }

private:
    std::optional<int> integerValue() const;

    QString m_fieldName;
    Kind m_kind;
    Type m_type;
    int m_width;
    QString m_displayFormat;
    QVariant m_value;
};

} // namespace vetrana
