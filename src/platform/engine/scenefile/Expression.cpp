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
    Calculator(std::string_view text, const Element& where, float whole, const Variables* variables)
        : _text(text), _rest(text), _where(where), _whole(whole), _variables(variables)
    {
    }

    float run()
    {
        const float value = comparison();
        skipBlanks();
        if (!_rest.empty() || !std::isfinite(value))
            fail();
        return value;
    }

private:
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
        if (!_rest.empty() && std::isalpha(static_cast<unsigned char>(_rest.front())))
            return variable();
        const float value = number();
        return accept("%") ? value * _whole / 100 : value;
    }

    float number()
    {
        float value = 0;
        const auto [end, error] = std::from_chars(_rest.data(), _rest.data() + _rest.size(), value);
        if (error != std::errc())
            fail();
        _rest.remove_prefix(static_cast<size_t>(end - _rest.data()));
        return value;
    }

    float variable()
    {
        size_t length = 0;
        while (length < _rest.size() &&
               (std::isalnum(static_cast<unsigned char>(_rest[length])) || _rest[length] == '_'))
            ++length;
        const std::string_view name = _rest.substr(0, length);
        _rest.remove_prefix(length);
        if (!_variables)
            fail();
        const auto found = _variables->find(name);
        if (found == _variables->end())
            _where.fail("unknown parameter \"" + std::string(name) + "\" in {" + std::string(_text) + "}");
        return found->second.empty() ? 0 : evaluate(found->second, _where);
    }

    void skipBlanks()
    {
        while (_rest.starts_with(' '))
            _rest.remove_prefix(1);
    }

    bool accept(std::string_view token)
    {
        skipBlanks();
        if (!_rest.starts_with(token))
            return false;
        _rest.remove_prefix(token.size());
        return true;
    }

    [[noreturn]] void fail() const { _where.fail("\"" + std::string(_text) + "\" is not a number"); }

    std::string_view _text;
    std::string_view _rest;
    const Element& _where;
    float _whole;
    const Variables* _variables;
};

std::string valueOf(const std::string& term, const Variables& variables, const Element& where)
{
    if (term.size() >= 2 && term.front() == '\'' && term.back() == '\'')
        return term.substr(1, term.size() - 2);
    if (const auto found = variables.find(term); found != variables.end())
        return found->second;
    char digits[64];
    const float number = evaluate(term, where, 0, &variables) + 0.0f; // Adding zero turns -0 into 0.
    return {digits, std::to_chars(std::begin(digits), std::end(digits), number, std::chars_format::fixed).ptr};
}

} // namespace

float evaluate(std::string_view text, const Element& where, float whole, const Variables* variables)
{
    return Calculator(text, where, whole, variables).run();
}

std::string interpolate(std::string_view text, const Variables& variables, const Element& where)
{
    std::string result;
    for (size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{')) {
        const size_t close = text.find('}', open);
        if (close == std::string_view::npos)
            where.fail("\"{\" without \"}\"");
        result += text.substr(0, open);
        for (const std::string& term : split(text.substr(open + 1, close - open - 1), "|")) {
            const std::string value = valueOf(term, variables, where);
            result += value;
            if (!value.empty())
                break;
        }
        text.remove_prefix(close + 1);
    }
    return result.append(text);
}

} // namespace engine::scenefile
