#pragma once

#include "platform/engine/scene/Color.h"

#include <memory>
#include <string>

namespace engine::ui {
class Text;
}

// Shows a string with coloured runs, such as "&&00:@SKY:15&& left", on a text widget. A run is a number, a colour
// ("87e7ff", or "@NAME" for the constant COLOR_CODE_NAME) and a text. The number only keeps runs apart: of several
// identical ones just the first is coloured. Once a widget is wrapped, set its strings only through the wrapper.
class UiTextMultiColor {
public:
    // The widget's present colour becomes that of the letters outside runs.
    explicit UiTextMultiColor(engine::ui::Text* text);
    static std::shared_ptr<UiTextMultiColor> create(engine::ui::Text* text);

    void SetString(const std::string& text);
    // Reads the string as markup, whatever its first run looks like.
    void SetTextForMultiColor(std::string text);
    engine::ui::Text* GetText() const { return m_text; }
    // Holds from the next SetString on.
    void SetDefaultColor(engine::Rgb color) { m_defaultColor = color; }
    void SetDefaultColor(engine::Rgba color) { m_defaultColor = color.rgb(); }

    // Whether the first "&&" opens a run with a two-character number, a colour and a text.
    static bool IsMultiColoredTextContained(const std::string& text);
    // The printf format of one run; it takes the colour and the text.
    static std::string GetColorTextFormat(int number);
    // That format, filled in.
    static std::string MakeRun(int number, const std::string& color, const std::string& text);

private:
    void showPlain(const std::string& text);

    engine::ui::Text* m_text;
    engine::Rgb m_defaultColor = engine::colors::kWhite;
};
