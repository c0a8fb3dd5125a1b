/*
 * Turns the text of scene attributes into values. Interpolation cuts out each braced part, tries
 * its alternatives in turn and falls back on arithmetic when one is neither quoted nor the name of
 * a variable. The arithmetic is done by a parser that consumes a view of the text from the front
 * while it calculates, one method for each level of precedence. A variable met inside a formula is
 * evaluated by a fresh calculator that knows no variables, so variables cannot refer to each other
 * in a circle.
 */
#include "platform/engine/scenefile/Expression.h"

#include "platform/engine/scenefile/Element.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace engine::scenefile {
namespace {

// A recursive-descent calculator: comparison, then sum, then product, then operand.
class Calculator {
public:
    // Only views and references are kept, so the text, element and variables must outlive the
    // calculator.
    Calculator(std::string_view text, const Element& where, float whole, const Variables* variables)
        : text_(text), rest_(text), where_(where), whole_(whole), variables_(variables)
    {
    }

    float run()
    {
        const float value = comparison();
        skipBlanks();
        // Leftover text is a mistake, as in "12px". A division by zero ends here too when its
        // result is infinite or NaN.
        if (!rest_.empty() || !std::isfinite(value))
            fail();
        return value;
    }

private:
    // Gives 1 or 0 when there is an operator. Only one comparison is read, so "1<2<3" leaves "<3"
    // over and fails in run().
    float comparison()
    {
        const float left = sum();
        if (accept("=="))
            return left == sum();
        if (accept("!="))
            return left != sum();
        if (accept(">"))
            return left > sum();
        if (accept("<"))
            return left < sum();
        return left;
    }

    // Looping instead of recursing groups from the left: 10-4-3 is 3, not 9.
    float sum()
    {
        for (float value = product();;) {
            if (accept("+"))
                value += product();
            else if (accept("-"))
                value -= product();
            else
                return value;
        }
    }

    // `div` rounds down while `mod` keeps the sign of its left side: -7 div 2 is -4, and -7 mod 2
    // is -1.
    float product()
    {
        for (float value = operand();;) {
            if (accept("*"))
                value *= operand();
            else if (accept("/"))
                value /= operand();
            else if (accept("div"))
                value = std::floor(value / operand());
            else if (accept("mod"))
                value = std::fmod(value, operand());
            else
                return value;
        }
    }

    float operand()
    {
        if (accept("-"))
            return -operand();
        if (accept("+"))
            return operand();
        if (accept("(")) {
            const float value = comparison();
            if (!accept(")"))
                fail();
            return value;
        }
        // The failed accept() calls above have already skipped blanks, which from_chars would not
        // do. Testing for a letter first also makes "inf" and "nan" names rather than numbers.
        if (!rest_.empty() && std::isalpha(static_cast<unsigned char>(rest_.front())))
            return variable();
        const float value = number();
        // Only a literal number can take a percent sign. With a whole of 300, "100%-2*20" is 300 -
        // 40 = 260.
        return accept("%") ? value * whole_ / 100 : value;
    }

    float number()
    {
        float value = 0;
        const auto [end, error] = std::from_chars(rest_.data(), rest_.data() + rest_.size(), value);
        if (error != std::errc())
            fail();
        rest_.remove_prefix(static_cast<size_t>(end - rest_.data()));
        return value;
    }

    float variable()
    {
        size_t length = 0;
        while (length < rest_.size() &&
               (std::isalnum(static_cast<unsigned char>(rest_[length])) || rest_[length] == '_'))
            ++length;
        const std::string_view name = rest_.substr(0, length);
        rest_.remove_prefix(length);
        if (!variables_)
            fail();
        const auto found = variables_->find(name);
        if (found == variables_->end())
            where_.fail("unknown parameter \"" + std::string(name) + "\" in {" + std::string(text_) + "}");
        // The value is calculated as a unit, so n="2+3" makes n*2 equal 10. The whole is 0 here,
        // so a percentage inside a variable counts as 0.
        return found->second.empty() ? 0 : evaluate(found->second, where_);
    }

    void skipBlanks()
    {
        while (rest_.starts_with(' '))
            rest_.remove_prefix(1);
    }

    bool accept(std::string_view token)
    {
        skipBlanks();
        if (!rest_.starts_with(token))
            return false;
        rest_.remove_prefix(token.size());
        return true;
    }

    [[noreturn]] void fail() const { where_.fail("\"" + std::string(text_) + "\" is not a number"); }

    std::string_view text_;
    std::string_view rest_;
    const Element& where_;
    float whole_;
    const Variables* variables_;
};

std::string valueOf(const std::string& term, const Variables& variables, const Element& where)
{
    if (term.size() >= 2 && term.front() == '\'' && term.back() == '\'')
        return term.substr(1, term.size() - 2);
    // The entire term is looked up before any arithmetic, so {font-size} finds a variable of that
    // name instead of subtracting.
    if (const auto found = variables.find(term); found != variables.end())
        return found->second;
    char digits[64];
    const float number = evaluate(term, where, 0, &variables) + 0.0f; // Adding zero turns -0 into 0.
    // Fixed format avoids exponents and writes whole numbers without a point, so a comparison
    // gives exactly "1" or "0", as conditions expect.
    return {digits, std::to_chars(std::begin(digits), std::end(digits), number, std::chars_format::fixed).ptr};
}

} // namespace

float evaluate(std::string_view text, const Element& where, float whole, const Variables* variables)
{
    return Calculator(text, where, whole, variables).run();
}

int evaluateWhole(std::string_view text, const Element& where)
{
    const float value = evaluate(text, where);
    // Written so that NaN fails too.
    if (!(value >= -2147483648.f && value < 2147483648.f))
        where.fail("\"" + std::string(text) + "\" is too large a number");
    // The range check has to come first, since casting a float outside int is undefined. 2.9
    // becomes 2 and -2.9 becomes -2.
    return static_cast<int>(value);
}

std::string interpolate(std::string_view text, const Variables& variables, const Element& where)
{
    std::string result;
    for (size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{')) {
        const size_t close = text.find('}', open);
        if (close == std::string_view::npos)
            where.fail("\"{\" without \"}\"");
        result += text.substr(0, open);
        // Later alternatives are not evaluated once one gives text, and "0" counts as text. An
        // unknown name fails even if a quoted fallback follows.
        for (const std::string& term : split(text.substr(open + 1, close - open - 1), "|")) {
            const std::string value = valueOf(term, variables, where);
            result += value;
            if (!value.empty())
                break;
        }
        // Inserted values go to `result` and are not scanned again, so braces inside them stay as
        // they are.
        text.remove_prefix(close + 1);
    }
    return result.append(text);
}

} // namespace engine::scenefile
