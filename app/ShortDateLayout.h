#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

#include <array>

namespace vetrana {

// How the date field lays a date out: the day, month and year in the order of the locale's
// short date format, joined by its date separator, two digits for day and month and four for
// the year where the format has a four-digit year (two otherwise).
class ShortDateLayout
{
public:
    enum class Part { Day, Month, Year };

    static ShortDateLayout fromFormat(const QString &format);
    static ShortDateLayout forLocale(const QLocale &locale);

    const std::array<Part, 3> &order() const { return m_order; }
    const QString &separator() const { return m_separator; }
    int yearDigits() const { return m_yearDigits; }

    // A line edit input mask that takes digits only, in this layout.
    QString inputMask() const;
    // The character the mask shows in an empty position.
    static QChar blank() { return QLatin1Char('_'); }

    QString text(QDate date) const;
    // The date a text in this layout names; invalid when a part is missing or no such day
    // exists. A two-digit year is taken within fifty years of currentYear.
    QDate read(const QString &text, int currentYear) const;

private:
    ShortDateLayout(std::array<Part, 3> order, QString separator, int yearDigits);

    int width(Part part) const { return part == Part::Year ? m_yearDigits : 2; }

    std::array<Part, 3> m_order;
    QString m_separator;
    int m_yearDigits;
};

} // namespace vetrana
