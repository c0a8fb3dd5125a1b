#pragma once

#include <map>
#include <string>
#include <string_view>

namespace engine::scenefile {

struct Element;
using Variables = std::map<std::string, std::string, std::less<>>;

// The value of arithmetic such as "100%-2*20"; `whole` is what 100% stands for. Mistakes are blamed on `where`.
float evaluate(std::string_view text, const Element& where, float whole = 0, const Variables* variables = nullptr);
// The same, cut toward zero to a whole number, for counts, frames and tags; a value past the range of int is a mistake.
int evaluateWhole(std::string_view text, const Element& where);

// Replaces each "{...}" of a text by a variable, by arithmetic on variables, or by the first non-empty of "{a|b|'c'}".
std::string interpolate(std::string_view text, const Variables& variables, const Element& where);

} // namespace engine::scenefile
