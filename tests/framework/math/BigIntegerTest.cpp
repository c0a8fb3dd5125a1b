/*
 * Checks large non-negative numbers and their short form, a figure with a unit that stands for a
 * power of a thousand. Conversions go from number to text and back, and arithmetic on the short
 * form has to carry between units.
 */
#include "framework/math/BigInteger.h"

#include <gtest/gtest.h>

using Miniature = BigInteger::Miniature;

TEST(BigInteger, NeverGoesNegativeOrDividesByZero)
{
    EXPECT_EQ(BigInteger(5) - 7, BigInteger::ZERO);
    EXPECT_EQ(BigInteger(5) / 0, BigInteger::ZERO);
    EXPECT_EQ(BigInteger(std::string("many")), BigInteger::ZERO);
    // The sixteen decimals allow the text to be read back as the same number.
    EXPECT_EQ(BigInteger(1234).toString(), "1.2340000000000000e+003");
    EXPECT_EQ(BigInteger(BigInteger(1234).toString()), BigInteger(1234));
}

TEST(BigInteger, ShowsFourDigitsAndAUnit)
{
    // Digits are cut off, not rounded, so 12349 shows 12.34; yet 999999.6 moves up to the next
    // unit.
    const std::pair<double, const char*> cases[] = {{0, "0"},
                                                    {999, "999"},
                                                    {1000, "1.000 K"},
                                                    {12349, "12.34 K"},
                                                    {123456, "123.4 K"},
                                                    {999999.6, "1.000 M"},
                                                    {1.5e15, "1.500 aa"},
                                                    {1.2345e90, "1.234 zz"},
                                                    {1.2345e93, "1.234 E+93"}};
    for (const auto& [value, text] : cases) {
        Miniature miniature;
        BigInteger::convertToMiniature(value, miniature);
        EXPECT_EQ(miniature.text, text);
        EXPECT_NEAR(BigInteger(miniature).value(), value, value * 1e-6);
    }
}

TEST(BigInteger, MiniatureArithmeticMovesBetweenUnits)
{
    Miniature number(600, 0, "");
    // 600 + 1.5 * 1000 = 2100, shown as 2.100 K.
    number.add({1.5f, 1, ""}, true);
    EXPECT_EQ(number.text, "2.100 K");
    // Against a billion, 2100 is negligible, so the other operand is taken over with its text.
    number.add({1, 3, "copied"}, true);
    EXPECT_EQ(number.text, "copied");
    // 1000 M - 500 M leaves 500 M, one unit lower.
    number.substract({500, 2, ""}, true);
    EXPECT_EQ(number.text, "500.0 M");
    EXPECT_EQ(number.convertInteger(), 500000000);
    EXPECT_FLOAT_EQ(number.ratio({2, 3, ""}), 0.25f);
    number.multiply(50000, true);
    EXPECT_EQ(number.text, "25.00 T");
    // 25 trillion doesn't fit, so the result stops at the largest int.
    EXPECT_EQ(number.convertInteger(), INT32_MAX);
    // The quotient is far below one, and the result is held at 1, as it is after multiplying by
    // zero.
    number.divide(1e20f, true);
    EXPECT_EQ(number.text, "1");
    number.multiply(0, true);
    EXPECT_EQ(number.text, "1");
}
