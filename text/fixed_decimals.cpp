// Reals in the fixed form with two decimals.
#include "text/fixed_decimals.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace text {

// Rounding on the shortest decimal form, so that 7 / 10.0 * 2 (1.39999…) prints 1.40.
std::string fixedTwoDecimals(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "+INF";
    char buffer[400];  // the longest fixed form of a double has 309 integer or 324 decimals
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (error != std::errc{}) return "0.00";
    std::string_view shortest(buffer, static_cast<std::size_t>(end - buffer));
    const bool negative = !shortest.empty() && shortest.front() == '-';
    if (negative) shortest.remove_prefix(1);
    const std::size_t point = shortest.find('.');
    std::string digits(shortest.substr(0, point));  // integer part
    std::string decimals =
        point == std::string_view::npos ? "" : std::string(shortest.substr(point + 1));
    const bool roundUp = decimals.size() > 2 && decimals[2] >= '5';
    decimals.resize(2, '0');
    std::string number = digits + decimals;  // all digits, two of them decimals
    if (roundUp) {
        std::size_t i = number.size();
        while (i > 0) {
            --i;
            if (number[i] == '9') {
                number[i] = '0';
            } else {
                ++number[i];
                break;
            }
            if (i == 0) number.insert(number.begin(), '1');
        }
    }
    const bool zero = number.find_first_not_of('0') == std::string::npos;
    std::string text = (negative && !zero) ? "-" : "";
    text += number.substr(0, number.size() - 2);
    text += '.';
    text += number.substr(number.size() - 2);
    if (text.size() < 4) text.insert(0, 4 - text.size(), ' ');
    return text;
}

}  // namespace text
