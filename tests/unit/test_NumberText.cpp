// The game's numbers as text are printf's, digit for digit: the journal's
// times, the screens' percentages and points, the state's decimals and the
// browser's stored floats. Checked against this C library's printf over
// values where rounding is hard: exact ties (rounded to even), values just
// off a tie, carries into a new digit, negative values and -0, extremes,
// NaN and the infinities.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "base/NumberText.h"

namespace rb {
namespace {

std::string printed(const char* format, int precision, double value) {
    char text[400];
    std::snprintf(text, sizeof text, format, precision, value);
    return text;
}

TEST(NumberText, FixedAndGeneralTextsArePrintfs) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double big = std::numeric_limits<double>::max();
    const double values[] = {
        0.0078125,  2.5,     3.5,       0.5,       -2.5,     0.125,      0.375,   0.15,
        2.675,      1.005,   9.9999995, 0.9999999, 999999.5, 99.95,      1.0 / 3, 0.1,
        123456.789, 0.00001, 100,       0,         -0.0,     -0.0000001, 5e-324,  big,
        1e23,       0x1p60,  nan,       -nan,      inf,      -inf,       0.1f,    3.4028235e38f};
    for (const double v : values) {
        for (const int precision : {0, 1, 2, 3, 6, 9, 17}) {
            EXPECT_EQ(fixedText(v, precision), printed("%.*f", precision, v)) << v;
            if (precision > 0) {
                EXPECT_EQ(generalText(v, precision), printed("%.*g", precision, v)) << v;
            }
        }
    }
}

TEST(NumberText, PaddedTextIsPrintfsZeroPadding) {
    struct Case {
        long long value;
        int width;
        const char* text;
    };
    const Case cases[] = {
        {7, 2, "07"},        {2026, 4, "2026"},
        {12345, 4, "12345"}, {0, 2, "00"},
        {-5, 3, "-05"},      {-5, 1, "-5"},
        {3, 0, "3"},         {59, 2, "59"},
        {-123, 6, "-00123"}, {std::numeric_limits<long long>::min(), 2, "-9223372036854775808"}};
    for (const Case& c : cases) {
        EXPECT_EQ(paddedText(c.value, c.width), c.text) << c.value << " in " << c.width;
        char text[32];
        std::snprintf(text, sizeof text, "%0*lld", c.width, c.value);
        EXPECT_EQ(paddedText(c.value, c.width), text);
    }
}

}  // namespace
}  // namespace rb
