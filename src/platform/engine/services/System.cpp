/*
 * Records what the game asks of the desktop in one State and, when interactive, passes it on to
 * SDL as well. Message boxes and accepted addresses are remembered in both modes. The language and
 * country codes are cut from a locale string that is looked up anew on each call.
 */
#include "platform/engine/services/System.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace engine {
namespace {

constexpr size_t kCodeLength = 2;

struct State {
    bool interactive = false;
    bool keepScreenOn = false;
    std::string clipboard;
    // Without a value the environment decides; even an empty string set here overrides it.
    std::optional<std::string> locale;
    std::vector<System::MessageBox> messageBoxes;
    std::vector<std::string> urls;
};

State& state()
{
    static State instance;
    return instance;
}

// The usual POSIX precedence: LC_ALL outranks LC_MESSAGES, which outranks LANG. A variable that is
// set but empty is passed over.
std::string locale()
{
    if (state().locale)
        return *state().locale;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* value = std::getenv(variable); value && *value)
            return value;
    }
    return {};
}

// The two letters of a range at a position, if they stand there by themselves.
std::string codeAt(const std::string& text, size_t position, char first, char last, const char* fallback)
{
    // The whole run of letters is measured, so "fil_PH" gives the fallback and not "fi". "C" has
    // no lower-case letter at its start and falls back too.
    size_t end = position;
    while (end < text.size() && text[end] >= first && text[end] <= last)
        ++end;
    return end - position == kCodeLength ? text.substr(position, kCodeLength) : fallback;
}

} // namespace

void System::setInteractive(bool interactive)
{
    // Affects later calls only: a keep-screen-on or clipboard text set earlier is not handed to
    // SDL now.
    state().interactive = interactive;
}

void System::showMessageBox(std::string_view text, std::string_view title)
{
    // A copy, which stays valid even if the list grows while the dialog is open.
    const MessageBox box = state().messageBoxes.emplace_back(MessageBox{std::string(text), std::string(title)});
    std::fprintf(stderr, "%s: %s\n", box.title.c_str(), box.text.c_str());
    if (state().interactive)
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, box.title.c_str(), box.text.c_str(), nullptr);
}

const std::vector<System::MessageBox>& System::shownMessageBoxes()
{
    return state().messageBoxes;
}

void System::setClipboard(std::string_view text)
{
    state().clipboard = text;
    if (state().interactive)
        SDL_SetClipboardText(state().clipboard.c_str());
}

std::string System::clipboard()
{
    if (!state().interactive)
        return state().clipboard;
    // SDL hands over a buffer that must be released with SDL_free; the pointer does so after the
    // string is made.
    const std::unique_ptr<char, void (*)(void*)> text(SDL_GetClipboardText(), SDL_free);
    return text ? text.get() : "";
}

bool System::openUrl(std::string_view url)
{
    if (!url.starts_with("https://") && !url.starts_with("http://") && !url.starts_with("mailto:"))
        return false;
    const std::string& address = state().urls.emplace_back(url);
    // Without a window, remembering the address counts as success.
    return !state().interactive || SDL_OpenURL(address.c_str()) == 0;
}

const std::vector<std::string>& System::openedUrls()
{
    return state().urls;
}

void System::setKeepScreenOn(bool on)
{
    state().keepScreenOn = on;
    if (state().interactive)
        on ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver();
}

bool System::keepsScreenOn()
{
    return state().keepScreenOn;
}

std::string System::languageCode()
{
    return codeAt(locale(), 0, 'a', 'z', "en");
}

std::string System::countryCode()
{
    const std::string text = locale();
    const size_t separator = text.find('_');
    // In "ko_KR.UTF-8" the "_" is at 2, so reading starts at 3 and stops at the ".", giving "KR".
    // Without a "_" it starts at the end of the text, finds no letters and gives "US".
    return codeAt(text, separator == std::string::npos ? text.size() : separator + 1, 'A', 'Z', "US");
}

void System::setLocale(std::string_view locale)
{
    state().locale = locale;
}

} // namespace engine
