// Texts put together piece by piece: numbers must read exactly as
// std::to_string writes them (screens, the state JSON and the accessible
// view compare them), at the ends of each type's range too.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "base/Text.h"

namespace rb {
namespace {

TEST(TextBuilder, NumbersReadAsToStringWritesThem) {
    const long long signedCases[] = {0,     7,       -7,      10,        -10,
                                     99999, INT_MAX, INT_MIN, LLONG_MAX, LLONG_MIN};
    for (long long n : signedCases) {
        EXPECT_EQ((TextBuilder() << n).take(), std::to_string(n));
        if (n >= INT_MIN && n <= INT_MAX) {
            EXPECT_EQ((TextBuilder() << static_cast<int>(n)).take(),
                      std::to_string(static_cast<int>(n)));
        }
    }
    const unsigned long long unsignedCases[] = {0, 1, 4294967295ull, ULLONG_MAX};
    for (unsigned long long n : unsignedCases) {
        EXPECT_EQ((TextBuilder() << n).take(), std::to_string(n));
    }
    EXPECT_EQ((TextBuilder() << SIZE_MAX).take(), std::to_string(SIZE_MAX));
    EXPECT_EQ((TextBuilder() << int64_t{-5}).take(), "-5");
}

TEST(TextBuilder, PiecesFollowEachOtherAndTakeEmptiesTheBuilder) {
    const std::string word = "bank";
    TextBuilder text;
    text << "Score " << 450 << '.' << ' ' << word << std::string_view("s") << "";
    EXPECT_EQ(text.take(), "Score 450. banks");
    EXPECT_EQ(text.take(), "");
    text << 'x';
    EXPECT_EQ(text.take(), "x") << "a builder goes on after a take";
}

}  // namespace
}  // namespace rb
