#include "report/NumberMask.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace vetrana {

namespace {

// Halves away from zero, exactly. std::round of the MinGW runtime adds 0.5 first, which turns
// 0.49999999999999994 into 1.
double roundHalfAwayFromZero(double value)
{
    const double whole = std::trunc(value);
    return std::fabs(value - whole) >= 0.5 ? whole + std::copysign(1.0, value) : whole;
}

// The exact decimal digits of a whole-valued double, without a sign: every double above 2^53 is
// itself a whole number, so printing it in fixed notation loses nothing.
std::string_view wholeDigits(double magnitude, std::array<char, 400> &buffer)
{
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                      std::chars_format::fixed, 0);
    return {buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())};
}

QString groupedByThree(std::string_view digits, const QString &separator)
{
    QString text;
    text.reserve(static_cast<qsizetype>(digits.size() + digits.size() / 3 * separator.size()));
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += separator;
        text += QLatin1Char(digits[i]);
    }
    return text;
}

} // namespace

QString formatNumberMask(std::optional<double> value, const QLocale &locale)
{
    if (!value || !std::isfinite(*value))
        return {};
    const double rounded = roundHalfAwayFromZero(*value);
    if (rounded == 0)
        return QStringLiteral("0");
    std::array<char, 400> buffer;
    const QString digits
        = groupedByThree(wholeDigits(std::fabs(rounded), buffer), locale.groupSeparator());
    return rounded < 0 ? QLatin1Char('-') + digits : digits;
}

} // namespace vetrana
