/*
 * Reads and writes reflected objects as XML or binary files, and converts numbers, colours and
 * times to and from text. The four file functions share withFile, which opens a channel, hands it
 * to a lambda that calls PropertyUtil, and closes it again. Texts made from a std::time_t all come
 * from fillPattern, which splits the time with localCalendar and so follows the local time zone.
 * No state is kept between calls.
 */
#include "game/data/UtilManager.h"

#include "framework/core/Log.h"
#include "framework/io/BinaryReader.h"
#include "framework/io/BinaryWriter.h"
#include "framework/io/FileStream.h"
#include "framework/io/XmlReader.h"
#include "framework/io/XmlWriter.h"
#include "framework/property/PropertyUtil.h"
#include "framework/util/StringHelpers.h"
#include "framework/util/UsefulFunction.h"
#include "game/data/ResourceManager.h"
#include "platform/engine/services/System.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

using Propoerty::PropertyUtil;

namespace {

// withFile passes these lines on as printf formats with the path as the only argument, so each
// must hold exactly one %s.
constexpr const char* kOpenFailed = "ResourceManager::%s : file open failed\n";
constexpr const char* kBinaryReadOpenFailed = "UtilManager::ReadBinFromFile - %s file open failed\n";
constexpr std::size_t kMessageBoxCapacity = 102400;

constexpr int kSecondsPerMinute = 60;
constexpr int kCalendarEpochYear = 1900;
constexpr int kShortYearEpoch = 2000;

// Opens a reader or writer on the file and lets `transfer` use it. Binary files are scrambled.
template <class Channel, class Transfer>
bool withFile(const Util::String& path, const char* openFailedLine, Transfer transfer)
{
    // Name and scrambling are set before the channel opens the stream. The flag depends on the
    // channel type alone, so a binary file is written and read back with the same setting, and XML
    // stays plain.
    const auto stream = IO::FileStream::Create();
    stream->SetFileName(path);
    stream->SetEncrtpyDecrypt(std::is_same_v<Channel, IO::BinaryReader> || std::is_same_v<Channel, IO::BinaryWriter>);

    const auto channel = Channel::Create();
    channel->SetStream(stream);
    // When opening fails, `transfer` never runs, so the object is neither read nor written.
    if (!channel->Open()) {
        g_error(openFailedLine, path.c_str());
        return false;
    }
    // The result is held back so that the channel is closed before the caller learns whether the
    // transfer worked.
    const bool transferred = transfer(channel);
    channel->Close();
    return transferred;
}

std::tm localCalendar(std::time_t time)
{
    std::tm calendar{};
    // localtime_r fills the caller's own struct, unlike std::localtime, whose result lives in a
    // shared buffer.
    localtime_r(&time, &calendar);
    return calendar;
}

int fullYear(const std::tm& calendar)
{
    // tm_year counts from 1900, so 124 stands for 2024.
    return calendar.tm_year + kCalendarEpochYear;
}

// Fills in those of the pattern's tokens that are named, in their order.
std::string fillPattern(std::string pattern, std::time_t time, std::initializer_list<const char*> tokens)
{
    const std::tm calendar = localCalendar(time);
    const std::pair<std::string_view, int> fields[] = {
        {"yyyy", fullYear(calendar)}, {"yy", fullYear(calendar) - kShortYearEpoch},
        {"mm", calendar.tm_mon + 1},  {"dd", calendar.tm_mday},
        {"HH", calendar.tm_hour},     {"MM", calendar.tm_min},
        {"SS", calendar.tm_sec},
    };
    // The caller's order counts: "yyyy" has to come before "yy", which would otherwise match
    // inside it. A token that is not listed stays in the text as it is.
    for (const char* token : tokens) {
        for (const auto& [name, value] : fields) {
            // Compares the characters, not the pointers, and tells "mm" (month) from "MM"
            // (minute). The token's length is also the least width of the number, so March fills
            // "mm" as "03".
            if (name == token)
                replaceA(pattern, token, formatA("%0*d", static_cast<int>(name.size()), value));
        }
    }
    return pattern;
}

} // namespace

bool UtilManager::ReadXmlFromFile(const Util::String& path, Core::RefCount* object)
{
    return withFile<IO::XmlReader>(path, kOpenFailed,
                                   [&](const auto& reader) { return PropertyUtil::ReadObjectFromXML(object, reader); });
}

bool UtilManager::WriteXmlToFile(const Util::String& path, const Core::RefCount* object)
{
    return withFile<IO::XmlWriter>(path, kOpenFailed, [&](const auto& writer) {
        PropertyUtil::WriteObjectToXML(object, writer);
        // The lambda itself supplies the true, so false from this function means only that the
        // file did not open. WriteBinToFile works the same way.
        return true;
    });
}

bool UtilManager::ReadBinFromFile(const Util::String& path, Core::RefCount* object)
{
    return withFile<IO::BinaryReader>(path, kBinaryReadOpenFailed, [&](const auto& reader) {
        return PropertyUtil::ReadObjectFromBin(object, reader);
    });
}

bool UtilManager::WriteBinToFile(const Util::String& path, const Core::RefCount* object)
{
    return withFile<IO::BinaryWriter>(path, kOpenFailed, [&](const auto& writer) {
        PropertyUtil::WriteObjectToBin(object, writer);
        return true;
    });
}

int UtilManager::ExtractNumberFromString(const std::string& text)
{
    return __UsefulFunction::extractNumberFromString(text);
}

bool UtilManager::ExtractNumbersFromString(const std::string& text, std::vector<int>& numbers)
{
    // Collected apart and then appended, so the numbers that the caller already has stay in front,
    // whatever the helper does with the vector it is given.
    std::vector<int> found;
    const bool endsWithDigit = __UsefulFunction::extractNumbersFromString(text, found);
    numbers.insert(numbers.end(), found.begin(), found.end());
    return endsWithDigit;
}

// This and the three overloads below return the caller's own string, so that a call can be used
// inside an expression; the reference lasts only as long as that string.
std::string& UtilManager::ConvertNumberToStringWithComma(std::string& text)
{
    __UsefulFunction::convertNumberToStringWithComma(text);
    return text;
}

std::string& UtilManager::ConvertNumberToStringWithComma(int number, std::string& text)
{
    __UsefulFunction::convertNumberToStringWithComma(number, text);
    return text;
}

std::string& UtilManager::ConvertNumberToStringWithComma(float number, std::string& text)
{
    __UsefulFunction::convertNumberToStringWithComma(number, text);
    return text;
}

std::string& UtilManager::ConvertNumberToStringWithComma(double number, std::string& text)
{
    __UsefulFunction::convertNumberToStringWithComma(number, text);
    return text;
}

void UtilManager::MakeLowerA(std::string& text)
{
    text = makelowerA(std::move(text));
}

bool UtilManager::IsFloatEqual(float a, float b)
{
    // The tolerance is absolute and does not grow with the values. Two floats of 1 or more that
    // differ are at least epsilon apart, so there only identical values count as equal. A NaN
    // equals nothing.
    return std::abs(a - b) < std::numeric_limits<float>::epsilon();
}

Util::String UtilManager::TimeToString(int seconds)
{
    // Minutes do not roll over into hours: 3725 seconds give "62:05".
    return formatA("%02d:%02d", seconds / kSecondsPerMinute, seconds % kSecondsPerMinute);
}

Util::String UtilManager::MSecTimeToString(double seconds)
{
    // The argument is in seconds, with the hundredths in its fraction. Both parts are cut, not
    // rounded, so the hundredths never reach 100: 75.5 gives "01:15:50".
    const int hundredths = static_cast<int>((seconds - std::trunc(seconds)) * 100);
    return formatA("%s:%02d", TimeToString(static_cast<int>(seconds)).c_str(), hundredths);
}

engine::Rgb UtilManager::ConvertStringToColor3B(const std::string& text)
{
    std::string digits = text;
    replaceA(digits, " ", "");
    // The "#" becomes a space because strtol skips leading blanks but would stop at a "#".
    // "#FF8000" is thus read as 0xFF8000, and text that does not start with a hexadecimal number
    // gives 0.
    replaceA(digits, "#", " ");
    return engine::Rgb::hex(static_cast<std::uint32_t>(std::strtol(digits.c_str(), nullptr, 16)));
}

engine::Rgba UtilManager::ConvertStringToColor4B(const std::string& text)
{
    // The Rgb result converts to Rgba, so alpha is not read from the text.
    return ConvertStringToColor3B(text);
}

std::string UtilManager::ConvertTimeToShortString(std::time_t time)
{
    // The pattern is a UI text, so order and separators can differ by language. "yy" and "SS" are
    // not filled in here.
    return fillPattern(ResourceManager::GetUiString("UI_DATE_TIME_FORMAT_SHORT"), time,
                       {"yyyy", "mm", "dd", "HH", "MM"});
}

std::string UtilManager::ConvertTimeToLongString(std::time_t time)
{
    return fillPattern(ResourceManager::GetUiString("UI_DATE_TIME_FORMAT_LONG"), time,
                       {"yyyy", "mm", "dd", "HH", "MM"});
}

std::string UtilManager::ConvertTimeToFullString(std::time_t time)
{
    return fillPattern(ResourceManager::GetUiString("UI_DATE_TIME_FORMAT_FULL"), time,
                       {"yyyy", "mm", "dd", "HH", "MM", "SS"});
}

std::string UtilManager::convertTimetToFormatString(std::time_t time, const std::string& pattern)
{
    return fillPattern(pattern, time, {"yyyy", "yy", "mm", "dd", "HH", "MM", "SS"});
}

std::tm UtilManager::convertTimetToTm(std::time_t time, std::tm& calendar)
{
    // The caller gets the same value twice, in the argument and as the result.
    calendar = localCalendar(time);
    return calendar;
}

std::string UtilManager::convertTimetToYYMMDD(std::time_t time)
{
    return convertTimetToFormatString(time, "yymmdd");
}

std::string UtilManager::convertTimetToYYMMDDHH(std::time_t time)
{
    return convertTimetToFormatString(time, "yymmddHH");
}

int UtilManager::convertTimetToYYMMDDAsInt(std::time_t time)
{
    const std::tm calendar = localCalendar(time);
    // Two decimal digits for each part: 5 March 2024 gives 24 * 10000 + 3 * 100 + 5 = 240305.
    // Later dates give larger numbers. There is no leading zero, so a date in 2005 has five
    // digits.
    return (fullYear(calendar) - kShortYearEpoch) * 10000 + (calendar.tm_mon + 1) * 100 + calendar.tm_mday;
}

std::time_t UtilManager::convertToTimet(int year, int month, int day, int hour, int minute, int second)
{
    std::tm calendar{};
    calendar.tm_year = year - kCalendarEpochYear;
    calendar.tm_mon = month - 1;
    calendar.tm_mday = day;
    calendar.tm_hour = hour;
    calendar.tm_min = minute;
    calendar.tm_sec = second;
    calendar.tm_isdst = -1; // the library knows whether the date falls into daylight-saving time
    // Reads the fields as local time, the reverse of localCalendar. mktime carries values that are
    // out of range, so month 13 of 2024 becomes January 2025, and it returns -1 for a time it
    // cannot represent.
    return std::mktime(&calendar);
}

void UtilManager::ShowMessageBox(const char* format, ...)
{
    std::vector<char> text(kMessageBoxCapacity);
    va_list arguments;
    va_start(arguments, format);
    // Longer text is cut to the capacity less one, for the terminating zero. Text that is already
    // complete belongs in ShowMessageBoxFormatted, since a percent sign in `format` would be taken
    // as a placeholder.
    std::vsnprintf(text.data(), text.size(), format, arguments);
    va_end(arguments);
    ShowMessageBoxFormatted(text.data());
}

void UtilManager::ShowMessageBoxFormatted(const char* text)
{
    engine::System::showMessageBox(text, "error");
}
