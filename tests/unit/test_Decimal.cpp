// The one integer reader must answer exactly as std::from_chars does for the
// type asked for: the same value, error and stop, for every kind of text the
// journal, the preferences and the scripts can hold.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/Decimal.h"

namespace rb {
namespace {

template <class Int>
void expectAsFromChars(std::string_view text) {
    SCOPED_TRACE(std::string(text));
    Int expected = 42;
    Int got = 42;
    const auto want = std::from_chars(text.data(), text.data() + text.size(), expected);
    const auto have = readDecimal(text.data(), text.data() + text.size(), got);
    EXPECT_EQ(have.ec, want.ec);
    EXPECT_EQ(have.ptr - text.data(), want.ptr - text.data());
    EXPECT_EQ(got, expected);
}

TEST(Decimal, ReadsAsFromCharsDoes) {
    const std::string_view texts[] = {
        "",
        "-",
        "0",
        "-0",
        "007",
        "12ab",
        "+1",
        " 1",
        "2147483647",
        "2147483648",
        "-2147483648",
        "-2147483649",
        "9223372036854775807",
        "9223372036854775808",
        "-9223372036854775808",
        "-9223372036854775809",
        "99999999999999999999999",
        "-99999999999999999999999x",
    };
    for (std::string_view text : texts) {
        expectAsFromChars<int>(text);
        expectAsFromChars<int64_t>(text);
        expectAsFromChars<int8_t>(text);
    }
}

}  // namespace
}  // namespace rb
