#include "report/summary/NumberMask.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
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
// itself a whole number, so printing it in fixed notation loses nothing. Magnitudes below 2^64
// are printed as the integer they hold, which gives the same digits for a fraction of the work.
std::string_view wholeDigits(double magnitude, std::array<char, 400> &buffer)
{
    constexpr double twoToThe64 = 18446744073709551616.0;
    const auto result = magnitude < twoToThe64
        ? std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                        static_cast<std::uint64_t>(magnitude))
        : std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                        std::chars_format::fixed, 0);
    return {buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())};
}

// The locale's group separator, asked of the locale only when the locale changes.
const QString &groupSeparatorOf(const QLocale &locale)
{
    thread_local QLocale resolvedFor = QLocale::c();
    thread_local QString separator = resolvedFor.groupSeparator();
    if (locale != resolvedFor) {
        resolvedFor = locale;
        separator = locale.groupSeparator();
    }
    return separator;
}

// The digits grouped by three, with the sign when there is one, written into the text in one go.
QString groupedByThree(std::string_view digits, const QString &separator, bool negative)
{
    const qsizetype groups = qsizetype(digits.size() - 1) / 3;
    QString text(qsizetype(negative) + qsizetype(digits.size()) + groups * separator.size(),
                 Qt::Uninitialized);
    QChar *out = text.data();
    if (negative)
        *out++ = QLatin1Char('-');
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out = std::copy(separator.cbegin(), separator.cend(), out);
        *out++ = QLatin1Char(digits[i]);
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
    return groupedByThree(wholeDigits(std::fabs(rounded), buffer), groupSeparatorOf(locale),
                          rounded < 0);
}

} // namespace vetrana
