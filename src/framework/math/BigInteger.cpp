/*
 * Keeps large amounts as one floating-point number and also in a short form, Miniature: a
 * mantissa, an exponent that counts groups of three digits, and a text for display. The short form
 * has its own approximate arithmetic, in which adding or subtracting an amount two or more groups
 * smaller changes nothing. The text is rebuilt only when the caller asks for it.
 */
#include "framework/math/BigInteger.h"

#include "framework/util/StringHelpers.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <sstream>

using Miniature = BigInteger::Miniature;

namespace {

constexpr float kGroup = 1000;
constexpr float kInverseGroup = 0.001f;
constexpr int kGroupDigits = 3;

// " K", " M", " B", " T", then " aa" to " zz", then a power of ten.
std::string unitOf(int exponent)
{
    // The exponent is the index: 2 gives M, 5 the first doubled letter, aa, and 31, past the end,
    // E+93.
    constexpr std::string_view kLetters = " KMBTabcdefghijklmnopqrstuvwxyz";
    constexpr int kFirstDoubled = 5;
    if (exponent < 0 || exponent >= static_cast<int>(kLetters.size()))
        return formatA(" E+%d", kGroupDigits * exponent);
    return ' ' + std::string(exponent < kFirstDoubled ? 1 : 2, kLetters[exponent]);
}

int digitsBeforePoint(float mantissa)
{
    if (mantissa >= 100)
        return 3;
    return mantissa >= 10 ? 2 : 1;
}

// Brings the mantissa into the range from 1 up to 1000: 0.5 with exponent 2 becomes 500 with
// exponent 1. Zero and infinity are left alone, as the loops would not end on them.
void normalise(Miniature& number)
{
    for (; number.mantissa > 0 && number.mantissa < 1; --number.exponent)
        number.mantissa *= kGroup;
    for (; number.mantissa >= kGroup && std::isfinite(number.mantissa); ++number.exponent)
        number.mantissa /= kGroup;
}

} // namespace

const BigInteger BigInteger::ZERO(0.0);
const BigInteger BigInteger::ONE(1.0);
const Miniature BigInteger::MiniatureZero(0, 0, "0");
const Miniature BigInteger::MiniatureOne(1, 0, "1");

BigInteger::BigInteger(const Miniature& miniature) : m_value(miniature.mantissa)
{
    for (int i = 0; i < miniature.exponent; ++i)
        m_value *= kGroup;
}

BigInteger::BigInteger(const std::string& text) : m_value(0)
{
    std::istringstream(text) >> m_value;
}

std::string BigInteger::toString() const
{
    // One digit, the point, 16 decimals and four characters such as e+06; the added zero makes
    // that e+006.
    constexpr std::size_t kLengthWithTwoExponentDigits = 22;
    std::string text = formatA("%.16e", m_value);
    if (text.size() == kLengthWithTwoExponentDigits)
        text.insert(text.size() - 2, "0");
    return text;
}

void BigInteger::convertToMiniature(const BigInteger& number, Miniature& miniature)
{
    constexpr int kKeptDecimals = 6;
    constexpr int kShownCharacters = 5;
    if (number.m_value <= 0) {
        miniature = Miniature();
        return;
    }

    // The groups are counted after rounding, so that 999999.6 is a million.
    const std::string digits = formatA("%.0lf", number.m_value);
    const int exponent = (static_cast<int>(digits.size()) - 1) / kGroupDigits;
    if (exponent == 0) {
        miniature = {static_cast<float>(number.m_value), 0, digits};
        return;
    }
    // 1234567 has 7 digits, so the exponent is 6 / 3 = 2 and one digit leads: the mantissa is
    // 1.234567 and the text, cut and not rounded, is 1.234 M.
    const std::size_t leading = digits.size() - kGroupDigits * exponent;
    const std::string mantissa = digits.substr(0, leading) + '.' + digits.substr(leading, kKeptDecimals);
    miniature = {std::stof(mantissa), exponent, mantissa.substr(0, kShownCharacters) + unitOf(exponent)};
}

void setStringValueOfMiniature(Miniature* miniature)
{
    constexpr int kShownDigits = 4;
    const float mantissa = miniature->mantissa;
    // Single units lose their fraction; larger ones show four digits, as in 12.50 K.
    if (miniature->exponent == 0)
        miniature->text = formatA("%d", static_cast<int>(mantissa));
    else
        miniature->text =
            formatA("%.*f", kShownDigits - digitsBeforePoint(mantissa), mantissa) + unitOf(miniature->exponent);
}

Miniature::Miniature(float mantissa, int exponent, std::string text)
    : mantissa(mantissa), exponent(exponent), text(std::move(text))
{
}

void Miniature::add(const Miniature& other, bool rebuildText)
{
    const int gap = other.exponent - exponent;
    // The copy brings the other's text with it; gap keeps its old value, so the next test returns.
    if (gap > 1)
        *this = other;
    if (std::abs(gap) > 1)
        return;

    // Moves this number up to the larger unit first: 500 plus 1 K is 0.5 + 1 = 1.5 K.
    if (gap == 1) {
        mantissa /= kGroup;
        ++exponent;
    }
    mantissa += gap == -1 ? other.mantissa * kInverseGroup : other.mantissa;
    // Two mantissas below 1000 add up to less than 2000, so one carry is enough.
    if (mantissa >= kGroup) {
        mantissa /= kGroup;
        ++exponent;
    }
    if (rebuildText)
        setStringValueOfMiniature(this);
}

void Miniature::substract(const Miniature& other, bool rebuildText)
{
    const int gap = other.exponent - exponent;
    if (gap < -1)
        return;

    const float taken = gap == -1 ? other.mantissa * kInverseGroup : other.mantissa;
    mantissa = gap > 0 ? 0 : std::max(mantissa - taken, 0.0f);
    // 2 M less 1.5 M leaves 0.5, which becomes 500 K.
    if (mantissa > 0 && mantissa < 1) {
        mantissa *= kGroup;
        --exponent;
    }
    if (rebuildText)
        setStringValueOfMiniature(this);
}

void Miniature::multiply(float factor, bool rebuildText)
{
    mantissa *= factor;
    if (mantissa < 0)
        mantissa = 0;
    else if (exponent == 0 && mantissa < 1)
        mantissa = 1;
    normalise(*this);
    if (rebuildText)
        setStringValueOfMiniature(this);
}

void Miniature::divide(float divisor, bool rebuildText)
{
    mantissa = divisor == 0 ? 0 : std::max(mantissa / divisor, 0.0f);
    normalise(*this);
    // normalise has moved a quotient below 1 under exponent 0, and it is raised to 1, as for 3 /
    // 10. A zero mantissa is not moved and stays zero.
    if (exponent < 0) {
        mantissa = 1;
        exponent = 0;
    }
    if (rebuildText)
        setStringValueOfMiniature(this);
}

float Miniature::ratio(const Miniature& other) const
{
    const int lead = exponent - other.exponent;
    if (lead > 1)
        return 1;
    if (lead < -1 || other.mantissa == 0)
        return 0;
    if (lead == 1)
        return mantissa / (other.mantissa * kInverseGroup);
    // Both sides are brought to the other's unit: 500 against 2 K is 0.5 / 2 = 0.25.
    return (lead == -1 ? mantissa / kGroup : mantissa) / other.mantissa;
}

int Miniature::convertInteger() const
{
    constexpr int kSignificantDigits = 5;
    if (exponent < 0)
        return 0;
    if (exponent <= 1)
        return static_cast<int>(exponent == 1 ? mantissa * kGroup : mantissa);
    const int decimals = kSignificantDigits - digitsBeforePoint(mantissa);
    // 1.234567 with exponent 2 keeps five digits: 12345, times 10^(6 - 4), is 1234500. The limit
    // is applied before the cast, so 3 B gives INT_MAX.
    const double leading = std::trunc(mantissa * static_cast<float>(std::pow(10, decimals)));
    return static_cast<int>(std::fmin(leading * std::pow(10, kGroupDigits * exponent - decimals), INT_MAX));
}
