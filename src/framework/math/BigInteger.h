#pragma once

#include <compare>
#include <string>

// A large quantity that is never negative, held as a double. Subtraction stops at zero, and dividing by zero gives
// zero. Plain numbers convert to it by themselves.
class BigInteger {
public:
    // The short display form, such as "12.34 M": the value is mantissa * 1000^exponent, and the mantissa is kept
    // in [1, 1000). In sums, a value two or more thousands groups smaller than the other counts for nothing.
    struct Miniature {
        Miniature() = default;
        Miniature(float mantissa, int exponent, std::string text);

        void add(const Miniature& other, bool rebuildText);
        void substract(const Miniature& other, bool rebuildText);
        // A plain number (exponent 0) never drops below 1.
        void multiply(float factor, bool rebuildText);
        void divide(float divisor, bool rebuildText);
        // 0 or 1 when the two are more than one thousands group apart.
        float ratio(const Miniature& other) const;
        // From the millions on, to five significant digits; at most the largest int.
        int convertInteger() const;

        float mantissa = 0;
        int exponent = 0;
        std::string text = "0";
    };

    static const BigInteger ZERO, ONE;
    static const Miniature MiniatureZero, MiniatureOne;

    constexpr BigInteger(double value = 0) : m_value(value) {}
    BigInteger(const Miniature& miniature);
    // A text that is no number gives zero.
    explicit BigInteger(const std::string& text);

    double value() const { return m_value; }
    auto operator<=>(const BigInteger&) const = default;

    BigInteger add(BigInteger other) const { return m_value + other.m_value; }
    BigInteger subtract(BigInteger other) const { return m_value > other.m_value ? m_value - other.m_value : 0; }
    BigInteger multiply(BigInteger other) const { return m_value * other.m_value; }
    BigInteger divide(BigInteger other) const
    {
        return m_value == 0 || other.m_value == 0 ? 0 : m_value / other.m_value;
    }
    float getRatio(BigInteger other) const { return static_cast<float>(divide(other).m_value); }

    BigInteger operator+(BigInteger other) const { return add(other); }
    BigInteger operator-(BigInteger other) const { return subtract(other); }
    BigInteger operator*(BigInteger other) const { return multiply(other); }
    BigInteger operator/(BigInteger other) const { return divide(other); }
    BigInteger& operator+=(BigInteger other) { return *this = add(other); }
    BigInteger& operator-=(BigInteger other) { return *this = subtract(other); }
    BigInteger& operator*=(BigInteger other) { return *this = multiply(other); }
    BigInteger& operator/=(BigInteger other) { return *this = divide(other); }

    // "1.2340000000000000e+003"
    std::string toString() const;
    // The text is cut to four digits, never rounded up.
    static void convertToMiniature(const BigInteger& number, Miniature& miniature);

private:
    double m_value;
};

// Rebuilds the text from the mantissa and the exponent, rounded to four digits.
void setStringValueOfMiniature(BigInteger::Miniature* miniature);
