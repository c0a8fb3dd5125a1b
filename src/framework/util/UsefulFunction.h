#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace engine {
struct Vec2;
}

// Small routines that screens, tables and gameplay share: numbers in texts, the time, plane geometry and hashes.
class __UsefulFunction {
public:
    // The first run of digits (or of digits and dots), without its sign; 0 when there is none.
    static int extractNumberFromString(const std::string& text);
    static float extractFloatNumberFromString(const std::string& text);
    // Replaces `numbers` with every run; a '-' in front negates, so "1-3" is 1, -3. True when a run ends the text.
    static bool extractNumbersFromString(const std::string& text, std::vector<int>& numbers);
    static bool extractNumbersFromString(const std::string& text, std::deque<int>& numbers);
    static bool extractFloatNumbersFromString(const std::string& text, std::vector<float>& numbers);
    static bool extractFloatNumbersFromString(const std::string& text, std::deque<float>& numbers);
    // "305" gives 3, 0, 5.
    static void convertIntStringToIntArray(const std::string& text, std::vector<int>& digits);
    // The length of a nickname: every character outside ASCII is taken to be three bytes long, as Hangul is.
    static int getTextNumbers(const std::string& text);

    // Thousands separators: "-1234" becomes "-1,234". Floating-point numbers are rounded to whole ones.
    static std::string getStringWithCommaFromNumber(int number);
    static void convertNumberToStringWithComma(std::string& number);
    static void convertNumberToStringWithComma(int number, std::string& text);
    static void convertNumberToStringWithComma(float number, std::string& text);
    static void convertNumberToStringWithComma(double number, std::string& text);

    // Since 1970, by the engine's wall clock.
    static std::int64_t getCurrentTime();
    static std::int64_t getCurrentTimeInMillisec();
    // Processor time that this process has used, not wall time.
    static std::int64_t getElapsedTimeInMillisec();
    // Local time as "240305_070809".
    static std::string getCurrentTimeStringAsSimpleFormat();
    // Local time as "2024-03-05 07:08:09" or "05-03-2024 07:08:09".
    static std::string getCurrentTimeString(bool yearFirst);

    // Angles are degrees, clockwise, as a node's rotation is.
    static float getRotationFromTwoPoints(const engine::Vec2& from, const engine::Vec2& to);
    static engine::Vec2 rotateVector(const engine::Vec2& vector, float degrees);
    // Tabulates the multiples of 15 degrees for rotateVector, which also works without.
    static void precalculateRadians();
    // Both take the infinite line through a and b.
    static float getDistanceFromLinetoPoint(const engine::Vec2& a, const engine::Vec2& b, const engine::Vec2& point);
    // The point at that distance from b on the side of a; a itself when there is none.
    static engine::Vec2 getPointOnLineByDistance(const engine::Vec2& a, const engine::Vec2& b, float distance);

    static std::uint32_t hashString(const std::string& text);
    // Whether the resource could be read, and its hash.
    static std::pair<bool, std::uint32_t> getFileHash(const std::string& path);
    static std::string getFileNameFromPath(const std::string& path);
    // The path as it stands, in the writable folder or among the resources, whichever exists first; else empty.
    static std::string getExistingAbsolutePath(const std::string& path);

    // Both block until the transfer ends. downloadJSON posts the form and answers the reply, empty on failure.
    static bool isInternetConnected(const std::string& probeAddress = "https://example.com/");
    static std::string downloadJSON(const std::string& address, const std::string& formData);
};
