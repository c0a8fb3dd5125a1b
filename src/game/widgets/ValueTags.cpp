/*
 * Fills numbered tags in a description with formatted, coloured values, and separately cuts a
 * description into its two lines. The kinds of tag are a table that pairs the letters of a tag
 * with the function that prints its value.
 */
#include "game/widgets/ValueTags.h"

#include "framework/util/StringHelpers.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/base/Diagnostics.h"

namespace {

struct TagKind {
    const char* letters;
    std::string (*show)(float value);
};

// In the order in which they are looked for.
constexpr TagKind kTagKinds[] = {
    {"I", [](float value) { return formatText("%d", static_cast<int>(value)); }},
    {"IT", [](float value) { return formatText("%d %s", static_cast<int>(value), uiText("SEC")); }},
    {"IP", [](float value) { return formatText("%d%%", static_cast<int>(value * 100)); }},
    {"F", [](float value) { return formatText("%.2f", value); }},
    {"FP", [](float value) { return formatText("%.2f%%", value * 100); }},
};

} // namespace

std::string fillValueTags(std::string text, std::initializer_list<float> values)
{
    int number = 0;
    // Values count from 1, and the first kind in table order that occurs in the text wins. With
    // 0.25 as the first value, "[1:IP]" becomes "&&00:@SKY:25%&&".
    for (const float value : values) {
        ++number;
        for (const TagKind& kind : kTagKinds) {
            const std::string tag = formatText("[%d:%s]", number, kind.letters);
            if (text.find(tag) != std::string::npos) {
                replaceA(text, tag, "&&00:@SKY:" + kind.show(value) + "&&");
                break;
            }
        }
    }
    return text;
}

std::array<std::string, 2> splitDescription(const std::string& text)
{
    const size_t firstEnd = text.find('\n');
    if (firstEnd == std::string::npos)
        return {text, ""};

    const std::string rest = text.substr(firstEnd + 1);
    const size_t secondEnd = rest.find('\n');
    if (secondEnd != std::string::npos)
        engine::assertionFailed("a description of more than two lines: " + text);
    // Without a second line break secondEnd is npos, and substr then takes all of the rest.
    return {text.substr(0, firstEnd), rest.substr(0, secondEnd)};
}
