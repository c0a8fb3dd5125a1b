/*
 * Keeps a replaceable callback for the language tag and asks it afresh on each call; setting null
 * restores "en".
 */
#include "framework/property/Localization.h"

namespace Property {
namespace {

std::string (*languageTagSource)() = nullptr;

} // namespace

void setLanguageTagSource(std::string (*source)())
{
    languageTagSource = source;
}

std::string currentLanguageTag()
{
    return languageTagSource ? languageTagSource() : "en";
}

} // namespace Property
