#include "data/pg/PgNumber.h"

#include <charconv>
#include <limits>
#include <string_view>

namespace vetrana {

namespace {

// PostgreSQL writes a numeric as plain digits and a double with a normalised mantissa, so
// a number beyond double's range is large when its exponent is positive or, without one,
// when its integer part is not zero.
bool isLarge(std::string_view digits)
{
    const std::size_t exponent = digits.find_first_of("eE");
    if (exponent != std::string_view::npos)
        return !digits.substr(exponent + 1).starts_with('-');
    const std::string_view integerPart = digits.substr(0, digits.find('.'));
    return integerPart.find_first_not_of("-0") != std::string_view::npos;
}

} // namespace

double parsePgNumber(QByteArrayView text)
{
    // from_chars rounds correctly and reads NaN and Infinity, in no locale.
    const std::string_view digits(text.data(), static_cast<std::size_t>(text.size()));
    double value = 0.0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        value = isLarge(digits) ? std::numeric_limits<double>::infinity() : 0.0;
        return digits.starts_with('-') ? -value : value;
    }
    return result.ec == std::errc() ? value : 0.0;
}

} // namespace vetrana
