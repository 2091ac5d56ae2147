#include "app/ShortDateLayout.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace vetrana {

namespace {

using Part = ShortDateLayout::Part;

std::optional<Part> partOfLetter(QChar letter)
{
    switch (letter.unicode()) {
    case 'd':
        return Part::Day;
    case 'M':
        return Part::Month;
    case 'y':
        return Part::Year;
    default:
        return std::nullopt;
    }
}

struct FormatField
{
    Part part;
    int letters;
};

// Splits a Qt date format into its day, month and year fields and the literal text between
// them; quoted text and other fields (weekday names) count as literal text.
struct FormatPieces
{
    std::vector<FormatField> fields;
    std::vector<QString> between; // between[i] precedes fields[i]
};

FormatPieces splitFormat(const QString &format)
{
    FormatPieces pieces;
    QString literal;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            ++i;
            continue;
        }
        const std::optional<Part> part = quoted ? std::nullopt : partOfLetter(c);
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run) == c)
            ++run;
        if (part && c == QLatin1Char('d') && run > 2) {
            i += run; // a weekday name is no part of the field
            continue;
        }
        if (part) {
            const bool seen
                = std::any_of(pieces.fields.begin(), pieces.fields.end(),
                              [&](const FormatField &field) { return field.part == *part; });
            if (!seen) {
                pieces.between.push_back(literal);
                pieces.fields.push_back({*part, int(run)});
            }
            literal.clear();
        } else {
            literal += format.mid(i, run);
        }
        i += run;
    }
    return pieces;
}

// Blanks around a separator are dropped unless the separator is nothing but blanks.
QString separatorFrom(const QString &between)
{
    const QString trimmed = between.trimmed();
    if (!trimmed.isEmpty())
        return trimmed;
    return between.isEmpty() ? QStringLiteral("/") : QStringLiteral(" ");
}

QString digits(int value, int width)
{
    return QStringLiteral("%1").arg(value % (width == 2 ? 100 : 10000), width, 10,
                                    QLatin1Char('0'));
}

std::optional<int> number(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// The century that puts a two-digit year within fifty years of the current one.
int fullYear(int twoDigitYear, int currentYear)
{
    const int centuryBase = currentYear - 50;
    int year = twoDigitYear + centuryBase / 100 * 100;
    if (year < centuryBase)
        year += 100;
    return year;
}

} // namespace

ShortDateLayout::ShortDateLayout(std::array<Part, 3> order, QString separator, int yearDigits)
    : m_order(order)
    , m_separator(std::move(separator))
    , m_yearDigits(yearDigits)
{
}

ShortDateLayout ShortDateLayout::fromFormat(const QString &format)
{
    const FormatPieces pieces = splitFormat(format);
    std::array<Part, 3> order{Part::Day, Part::Month, Part::Year};
    if (pieces.fields.size() == 3)
        std::transform(pieces.fields.begin(), pieces.fields.end(), order.begin(),
                       [](const FormatField &field) { return field.part; });
    const auto year
        = std::find_if(pieces.fields.begin(), pieces.fields.end(),
                       [](const FormatField &field) { return field.part == Part::Year; });
    const int yearDigits = year != pieces.fields.end() && year->letters <= 2 ? 2 : 4;
    const QString separator
        = separatorFrom(pieces.between.size() > 1 ? pieces.between[1] : QString());
    return ShortDateLayout(order, separator, yearDigits);
}

ShortDateLayout ShortDateLayout::forLocale(const QLocale &locale)
{
    return fromFormat(locale.dateFormat(QLocale::ShortFormat));
}

QString ShortDateLayout::inputMask() const
{
    QString escapedSeparator;
    for (const QChar c : m_separator)
        escapedSeparator += QLatin1Char('\\') + c;
    QString mask;
    for (std::size_t i = 0; i < m_order.size(); ++i) {
        if (i > 0)
            mask += escapedSeparator;
        mask += QString(width(m_order[i]), QLatin1Char('9'));
    }
    return mask + QLatin1Char(';') + blank();
}

QString ShortDateLayout::text(QDate date) const
{
    QStringList parts;
    for (const Part part : m_order) {
        switch (part) {
        case Part::Day:
            parts << digits(date.day(), 2);
            break;
        case Part::Month:
            parts << digits(date.month(), 2);
            break;
        case Part::Year:
            parts << digits(date.year(), m_yearDigits);
            break;
        }
    }
    return parts.join(m_separator);
}

QDate ShortDateLayout::read(const QString &text, int currentYear) const
{
    int day = 0;
    int month = 0;
    int year = 0;
    qsizetype position = 0;
    for (std::size_t i = 0; i < m_order.size(); ++i) {
        if (i > 0) {
            if (text.mid(position, m_separator.size()) != m_separator)
                return {};
            position += m_separator.size();
        }
        const Part part = m_order[i];
        const std::optional<int> value = number(text.mid(position, width(part)));
        if (!value || text.mid(position, width(part)).size() != width(part))
            return {};
        position += width(part);
        switch (part) {
        case Part::Day:
            day = *value;
            break;
        case Part::Month:
            month = *value;
            break;
        case Part::Year:
            year = m_yearDigits == 2 ? fullYear(*value, currentYear) : *value;
            break;
        }
    }
    if (position != text.size())
        return {};
    return QDate(year, month, day);
}

} // namespace vetrana
