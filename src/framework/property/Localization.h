#pragma once

#include <string>

namespace Property {

// A text property whose name ends in "_g" is read from the attribute "value" or, failing that, "value_<tag>". The
// application says here where the tag ("kr", "en") of its current language comes from; until it does, the tag is "en".
void setLanguageTagSource(std::string (*source)());
std::string currentLanguageTag();

} // namespace Property
