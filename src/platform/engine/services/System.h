#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Small services of the desktop. Without a window (tests, the driver) nothing blocks and nothing leaves the process:
// the clipboard is our own, and message boxes and addresses are only remembered.
class System {
public:
    struct MessageBox {
        std::string text;
        std::string title;
    };

    // The launcher switches this on for a game in a real window.
    static void setInteractive(bool interactive);

    static void showMessageBox(std::string_view text, std::string_view title);
    static const std::vector<MessageBox>& shownMessageBoxes();

    static void setClipboard(std::string_view text);
    static std::string clipboard();

    // Opens an http, https or mailto address in the user's own program; false for anything else.
    static bool openUrl(std::string_view url);
    static const std::vector<std::string>& openedUrls();

    static void setKeepScreenOn(bool on);
    static bool keepsScreenOn();

    // Two lower-case letters ("ko", "en"), from the locale; "en" when it names none.
    static std::string languageCode();
    // Two upper-case letters ("KR", "US"), never empty.
    static std::string countryCode();
    // Takes a locale such as "ko_KR.UTF-8" in place of the environment's.
    static void setLocale(std::string_view locale);
};

} // namespace engine
