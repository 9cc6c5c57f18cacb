#pragma once
// Reading decimal integers through one reader for every signed type, so the
// program carries one copy of the standard library's integer parsing
// instead of one per type.
#include <charconv>
#include <concepts>
#include <limits>
#include <system_error>

namespace rb {

// As std::from_chars(first, last, value) with base 10: an optional minus
// sign, then digits, nothing skipped. A number that does not fit `Int` is
// result_out_of_range, with `value` left as it was.
template <std::signed_integral Int>
std::from_chars_result readDecimal(const char* first, const char* last, Int& value) {
    long long wide = 0;
    std::from_chars_result result = std::from_chars(first, last, wide);
    if (result.ec == std::errc()) {
        if (wide < std::numeric_limits<Int>::min() || wide > std::numeric_limits<Int>::max()) {
            result.ec = std::errc::result_out_of_range;
        } else {
            value = static_cast<Int>(wide);
        }
    }
    return result;
}

}  // namespace rb
