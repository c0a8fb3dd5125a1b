#pragma once

#include <string>

// What the game asks of the device itself.
class __NativeUtil {
public:
    // Whether the text is on the clipboard now.
    static bool copyToClipboard(const std::string& text);
    static bool isPhone();
    static bool isPad();
    // No device has an album for it: does nothing.
    static void saveImageFileToAlbum(const std::string& /*path*/) {}
};
