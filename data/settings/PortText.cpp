/*
 * Reads a port number by taking off one sign, then a base prefix, and then adding up the digits.
 * The helpers report a bad text as an empty optional, so the error is thrown in one place with the
 * whole text as given.
 */
#include "data/settings/PortText.h"

#include "data/Error.h"

#include <limits>
#include <optional>

namespace vetrana {

namespace {

// 2147483648, one more than the largest int, since the sign is not known while the digits are
// read: "-2147483648" passes, and portFromText() refuses the same digits without the minus.
constexpr qint64 largestMagnitude = qint64(std::numeric_limits<int>::max()) + 1;

// Only ASCII digits count: other scripts' digits are no part of an integer text.
int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int digit = base;
    if (u >= u'0' && u <= u'9')
        digit = u - u'0';
    else if (u >= u'a' && u <= u'f')
        digit = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        digit = u - u'A' + 10;
    // In base 10 an "a" gives 10, which is not below the base, so it counts as no digit.
    return digit < base ? digit : -1;
}

std::optional<qint64> magnitude(QStringView digits, int base)
{
    if (digits.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : digits) {
        const int digit = digitValue(c, base);
        if (digit < 0)
            return std::nullopt;
        value = value * base + digit;
        // Tested after each digit, so that value * base cannot overflow however long the text is.
        if (value > largestMagnitude)
            return std::nullopt;
    }
    return value;
}

std::optional<qint64> unsignedValue(QStringView text)
{
    if (text.startsWith(u'$'))
        return magnitude(text.mid(1), 16);
    if (text.startsWith(u"0x", Qt::CaseInsensitive))
        return magnitude(text.mid(2), 16);
    return magnitude(text, 10);
}

} // namespace

int portFromText(const QString &text)
{
    QStringView rest(text);
    const bool negative = rest.startsWith(u'-');
    if (negative || rest.startsWith(u'+'))
        rest = rest.mid(1);
    const std::optional<qint64> value = unsignedValue(rest);
    const qint64 result = negative ? -value.value_or(0) : value.value_or(0);
    if (!value || result > std::numeric_limits<int>::max())
        throw Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return int(result);
}

} // namespace vetrana
