#include "framework/util/UsefulFunction.h"

#include "framework/util/StringHelpers.h"
#include "platform/engine/base/Clock.h"
#include "platform/engine/services/Files.h"
#include "platform/engine/services/System.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include <unistd.h>

namespace {

constexpr auto npos = std::string::npos;

// The characters that a number of the type is made of, and how a run of them is read.
template <class Number>
struct NumberRun;

template <>
struct NumberRun<int> {
    static constexpr const char* kCharacters = "0123456789";
    static long read(const std::string& run) { return std::strtol(run.c_str(), nullptr, 10); }
};

template <>
struct NumberRun<float> {
    static constexpr const char* kCharacters = "0123456789.";
    static double read(const std::string& run) { return std::strtod(run.c_str(), nullptr); }
};

template <class Number>
Number firstNumber(const std::string& text)
{
    using Run = NumberRun<Number>;
    const auto start = text.find_first_of(Run::kCharacters);
    if (start == npos)
        return 0;
    return static_cast<Number>(Run::read(text.substr(start, text.find_first_not_of(Run::kCharacters, start) - start)));
}

template <class Numbers>
bool allNumbers(const std::string& text, Numbers& numbers)
{
    using Number = typename Numbers::value_type;
    using Run = NumberRun<Number>;
    numbers.clear();
    for (auto start = text.find_first_of(Run::kCharacters); start != npos;) {
        const auto end = text.find_first_not_of(Run::kCharacters, start);
        const auto value = Run::read(text.substr(start, end - start));
        numbers.push_back(static_cast<Number>(start > 0 && text[start - 1] == '-' ? -value : value));
        if (end == npos)
            return true;
        start = text.find_first_of(Run::kCharacters, end);
    }
    return false;
}

std::tm localTime()
{
    const std::time_t now = engine::Clock::seconds();
    std::tm time{};
    localtime_r(&now, &time);
    return time;
}

std::string formatLocalTime(const char* format)
{
    const std::tm time = localTime();
    char text[32];
    return {text, std::strftime(text, sizeof text, format, &time)};
}

struct HashRecipe {
    std::uint32_t seed;
    std::uint32_t byteFactor;
    std::uint32_t hashFactor;
};

// Stored checksums were made with these numbers: changing one invalidates them.
constexpr HashRecipe kTextHash{0x5bd1c3a7, 0x9e3779b1, 0x01000193};
constexpr HashRecipe kFileHash{0x2f6b94d3, 0x85ebca6b, 0x27d4eb2f};

std::uint32_t hashBytes(const std::string& bytes, const HashRecipe& recipe)
{
    std::uint32_t hash = recipe.seed;
    for (const char byte : bytes)
        hash = (static_cast<std::uint32_t>(static_cast<signed char>(byte)) * recipe.byteFactor) ^
               (hash * recipe.hashFactor);
    return hash;
}

} // namespace

int __UsefulFunction::extractNumberFromString(const std::string& text)
{
    return firstNumber<int>(text);
}

float __UsefulFunction::extractFloatNumberFromString(const std::string& text)
{
    return firstNumber<float>(text);
}

bool __UsefulFunction::extractNumbersFromString(const std::string& text, std::vector<int>& numbers)
{
    return allNumbers(text, numbers);
}

bool __UsefulFunction::extractNumbersFromString(const std::string& text, std::deque<int>& numbers)
{
    return allNumbers(text, numbers);
}

bool __UsefulFunction::extractFloatNumbersFromString(const std::string& text, std::vector<float>& numbers)
{
    return allNumbers(text, numbers);
}

bool __UsefulFunction::extractFloatNumbersFromString(const std::string& text, std::deque<float>& numbers)
{
    return allNumbers(text, numbers);
}

void __UsefulFunction::convertIntStringToIntArray(const std::string& text, std::vector<int>& digits)
{
    digits.clear();
    for (const char character : text)
        digits.push_back(character - '0');
}

int __UsefulFunction::getTextNumbers(const std::string& text)
{
    constexpr unsigned char kFirstNonAscii = 0x80;
    constexpr int kHangulBytes = 3;
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++count)
        i += static_cast<unsigned char>(text[i]) < kFirstNonAscii ? 1 : kHangulBytes;
    return count;
}

std::string __UsefulFunction::getStringWithCommaFromNumber(int number)
{
    std::string text;
    convertNumberToStringWithComma(number, text);
    return text;
}

void __UsefulFunction::convertNumberToStringWithComma(std::string& number)
{
    constexpr int kGroupSize = 3;
    const int firstDigit = number.starts_with('-') ? 1 : 0;
    for (int place = static_cast<int>(number.size()) - kGroupSize; place > firstDigit; place -= kGroupSize)
        number.insert(place, 1, ',');
}

void __UsefulFunction::convertNumberToStringWithComma(int number, std::string& text)
{
    text = std::to_string(number);
    convertNumberToStringWithComma(text);
}

void __UsefulFunction::convertNumberToStringWithComma(float number, std::string& text)
{
    convertNumberToStringWithComma(static_cast<double>(number), text);
}

void __UsefulFunction::convertNumberToStringWithComma(double number, std::string& text)
{
    text = formatA("%.0lf", number);
    convertNumberToStringWithComma(text);
}

std::int64_t __UsefulFunction::getCurrentTime()
{
    return engine::Clock::seconds();
}

std::int64_t __UsefulFunction::getCurrentTimeInMillisec()
{
    return engine::Clock::milliseconds();
}

std::int64_t __UsefulFunction::getElapsedTimeInMillisec()
{
    return std::clock() / (CLOCKS_PER_SEC / 1000);
}

std::string __UsefulFunction::getCurrentTimeStringAsSimpleFormat()
{
    return formatLocalTime("%y%m%d_%H%M%S");
}

std::string __UsefulFunction::getCurrentTimeString(bool yearFirst)
{
    return formatLocalTime(yearFirst ? "%Y-%m-%d %H:%M:%S" : "%d-%m-%Y %H:%M:%S");
}

std::uint32_t __UsefulFunction::hashString(const std::string& text)
{
    return hashBytes(text, kTextHash);
}

std::pair<bool, std::uint32_t> __UsefulFunction::getFileHash(const std::string& path)
{
    const std::string fullPath = engine::Files::fullPath(path);
    if (fullPath.empty())
        return {false, 0};
    const auto content = engine::Files::read(fullPath);
    if (!content || content->empty()) {
        engine::System::showMessageBox(formatA("FILE_READ_FAIL : full_path(%s)", fullPath.c_str()), "error");
        return {false, 0};
    }
    return {true, hashBytes(*content, kFileHash)};
}

std::string __UsefulFunction::getFileNameFromPath(const std::string& path)
{
    for (const char separator : {'/', '\\'})
        if (const auto found = path.rfind(separator); found != npos)
            return path.substr(found + 1);
    return path;
}

std::string __UsefulFunction::getExistingAbsolutePath(const std::string& path)
{
    if (path.empty())
        return {};
    for (const std::string& candidate : {path, engine::Files::writablePath() + path})
        if (access(candidate.c_str(), F_OK) == 0)
            return candidate;
    return engine::Files::fullPath(path);
}
