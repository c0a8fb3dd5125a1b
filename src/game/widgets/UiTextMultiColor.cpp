/*
 * Turns a marked-up string into plain text and a list of colour ranges for a text widget.
 * SetString sends a string whose first run is well formed to SetTextForMultiColor, which strips
 * the markup, shows the rest in the default colour and then colours each run's range over it.
 * Other strings are shown as they are. The ranges fit only the stripped text, so stripping has to
 * come before showing.
 */
#include "game/widgets/UiTextMultiColor.h"

#include "game/data/ResourceManager.h"
#include "game/data/UiUtil.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/text/Utf8.h"
#include "platform/engine/ui/Text.h"

#include <algorithm>

namespace {

constexpr std::string_view kMarker = "&&";
constexpr size_t kNotFound = std::string::npos;

// Counted in letters of the text that is shown.
struct ColoredRange {
    int first;
    int count;
    engine::Rgb color;
};

struct RunParts {
    std::string color;
    std::string text;
};

// `inside` is "NN:COLOUR:TEXT". A run that lacks a colon is shown whole.
RunParts splitRun(const std::string& inside)
{
    const size_t firstColon = inside.find(':');
    // With no colon at all, the second search starts at 0 and fails too, so both faulty cases end
    // in the return below. "00:abc" gives the colour "abc" and the text "00:abc".
    const size_t colorStart = engine::verify(firstColon != kNotFound) ? firstColon + 1 : 0;
    const size_t secondColon = inside.find(':', colorStart);
    if (!engine::verify(secondColon != kNotFound))
        return {inside.substr(colorStart), inside};
    return {inside.substr(colorStart, secondColon - colorStart), inside.substr(secondColon + 1)};
}

engine::Rgb resolveColor(std::string color, engine::Rgb fallback)
{
    // "@sky" is looked up as COLOR_CODE_SKY; a constant that does not exist gives the fallback.
    if (color.starts_with('@')) {
        std::string constant = "COLOR_CODE_";
        for (const char letter : color.substr(1))
            constant += letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
        if (!ResourceManager::HasConstant(constant))
            return fallback;
        color = ResourceManager::GetConstantString(constant).c_str();
    }
    // Spaces go before '#' is replaced, so a space that remains stands where a '#' was.
    std::erase(color, ' ');
    std::replace(color.begin(), color.end(), '#', ' ');
    return UiUtil::convertHexStringToColor3B(color);
}

void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // The search resumes behind the inserted text, so a `to` that contains `from` cannot make it
    // loop forever.
    for (size_t at = text.find(from); at != kNotFound; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Leaves only the runs' texts in the string, and answers where they are.
std::vector<ColoredRange> stripMarkup(std::string& text, engine::Rgb defaultColor)
{
    std::vector<ColoredRange> ranges;
    // Each pass takes out the first run, so what precedes `open` is already free of markup and its
    // length is the run's place in the shown text. "a&&00:@SKY:15&&b" gives a range from 1 with a
    // count of 2, and leaves "a15b". A marker without a partner ends the search and stays visible.
    for (size_t open = text.find(kMarker); open != kNotFound; open = text.find(kMarker)) {
        const size_t insideStart = open + kMarker.size();
        const size_t close = text.find(kMarker, insideStart);
        if (close == kNotFound)
            break;

        const RunParts run = splitRun(text.substr(insideStart, close - insideStart));
        ranges.push_back({engine::utf16Length(std::string_view(text).substr(0, open)), engine::utf16Length(run.text),
                          resolveColor(run.color, defaultColor)});
        // Identical runs vanish together here, which is why they yield a single range. substr
        // copies the pattern, so it stays intact while the string is rewritten.
        replaceAll(text, text.substr(open, close + kMarker.size() - open), run.text);
    }
    return ranges;
}

} // namespace

UiTextMultiColor::UiTextMultiColor(engine::ui::Text* text) : m_text(text)
{
    if (engine::verify(text))
        m_defaultColor = text->getTextColor().rgb();
}

std::shared_ptr<UiTextMultiColor> UiTextMultiColor::create(engine::ui::Text* text)
{
    return std::make_shared<UiTextMultiColor>(text);
}

bool UiTextMultiColor::IsMultiColoredTextContained(const std::string& text)
{
    // Offsets are measured on the shortest possible run: the first colon is at 4, the second at 6
    // or later, and the whole takes 10 characters. The size check also keeps the index of the
    // first colon inside the string.
    constexpr std::string_view kShortestRun = "&&00:c:t&&";
    constexpr size_t kFirstColon = kShortestRun.find(':');
    constexpr size_t kEarliestSecondColon = kShortestRun.rfind(':');

    const size_t open = text.find(kMarker);
    if (open == kNotFound || text.size() < open + kShortestRun.size() || text[open + kFirstColon] != ':')
        return false;
    const size_t secondColon = text.find(':', open + kEarliestSecondColon);
    return secondColon != kNotFound && text.find(kMarker, secondColon + 2) != kNotFound;
}

std::string UiTextMultiColor::GetColorTextFormat(int number)
{
    // Passing "%s" for both parts keeps the placeholders in the result: number 3 gives
    // "&&03:%s:%s&&".
    return MakeRun(number, "%s", "%s");
}

std::string UiTextMultiColor::MakeRun(int number, const std::string& color, const std::string& text)
{
    return formatText("&&%02d:%s:%s&&", number, color, text);
}

void UiTextMultiColor::SetString(const std::string& text)
{
    if (IsMultiColoredTextContained(text))
        SetTextForMultiColor(text);
    else if (m_text)
        showPlain(text);
}

void UiTextMultiColor::SetTextForMultiColor(std::string text)
{
    if (!m_text)
        return;
    const std::vector<ColoredRange> ranges = stripMarkup(text, m_defaultColor);
    showPlain(text);
    for (const ColoredRange& range : ranges)
        m_text->setLetterColor(range.first, range.count, range.color);
}

void UiTextMultiColor::showPlain(const std::string& text)
{
    // Needs a widget, which both callers check for. The string is set first because the letter
    // count below must be that of the new string.
    m_text->setText(text);
    m_text->setTextColor(engine::colors::kWhite);
    m_text->setLetterColor(0, m_text->getLetterCount(), m_defaultColor);
}
