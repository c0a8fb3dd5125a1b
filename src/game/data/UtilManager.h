#pragma once

#include "framework/util/String.h"
#include "game/core/CSingletonBase.h"
#include "platform/engine/scene/Color.h"

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace Core {
class RefCount;
}

// Stateless helpers for object files, numbers, texts, colours and local times.
class UtilManager : public CSingletonBase<UtilManager> {
public:
    virtual ~UtilManager() = default;

    // Store any reflectable object and read it back; false when the file cannot be opened or holds no such object.
    static bool ReadXmlFromFile(const Util::String& path, Core::RefCount* object);
    static bool WriteXmlToFile(const Util::String& path, const Core::RefCount* object);
    static bool ReadBinFromFile(const Util::String& path, Core::RefCount* object);
    static bool WriteBinToFile(const Util::String& path, const Core::RefCount* object);

    // The first run of digits, without a sign; 0 when there is none.
    static int ExtractNumberFromString(const std::string& text);
    // Appends every run of digits, negated after a "-". True when the text ends with a digit.
    static bool ExtractNumbersFromString(const std::string& text, std::vector<int>& numbers);

    // Group digits in threes: "1234567" becomes "1,234,567".
    static std::string& ConvertNumberToStringWithComma(std::string& text);
    static std::string& ConvertNumberToStringWithComma(int number, std::string& text);
    static std::string& ConvertNumberToStringWithComma(float number, std::string& text);
    static std::string& ConvertNumberToStringWithComma(double number, std::string& text);

    // Each argument may be a standard text, a Util::String or a literal.
    template <class Text, class Part>
    static bool IsTextContained(const Text& text, const Part& part)
    {
        return viewOf(text).find(viewOf(part)) != std::string_view::npos;
    }

    static void MakeLowerA(std::string& text);
    static bool IsFloatEqual(float a, float b);

    static Util::String TimeToString(int seconds);        // minutes:seconds
    static Util::String MSecTimeToString(double seconds); // minutes:seconds:hundredths

    // From hexadecimal text such as "#FF8000"; always opaque.
    static engine::Rgb ConvertStringToColor3B(const std::string& text);
    static engine::Rgba ConvertStringToColor4B(const std::string& text);

    // In the player's language.
    static std::string ConvertTimeToShortString(std::time_t time);
    static std::string ConvertTimeToLongString(std::time_t time);
    static std::string ConvertTimeToFullString(std::time_t time);

    // The pattern may hold yyyy, yy, mm (month), dd, HH, MM (minute) and SS.
    static std::string convertTimetToFormatString(std::time_t time, const std::string& pattern);
    static std::tm convertTimetToTm(std::time_t time, std::tm& calendar);
    static std::string convertTimetToYYMMDD(std::time_t time);
    static std::string convertTimetToYYMMDDHH(std::time_t time);
    static int convertTimetToYYMMDDAsInt(std::time_t time);
    static std::time_t convertToTimet(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

    // The screenshot key is reserved: it does nothing.
    static void SaveScreenshot() {}

    [[gnu::format(printf, 1, 2)]] static void ShowMessageBox(const char* format, ...);
    static void ShowMessageBoxFormatted(const char* text);

private:
    static std::string_view viewOf(const char* text) { return text; }
    static std::string_view viewOf(const std::string& text) { return text; }
    static std::string_view viewOf(const Util::String& text) { return text.view(); }
};
