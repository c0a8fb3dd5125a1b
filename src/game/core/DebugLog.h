#pragma once

#include <string>

// The level of a debug line: it picks the line's colour and can be switched off in the developer overlay.
enum class DebugLogType : int { Error = 0, Warning = 1, Notice = 2, Fatal = 3, Info = 4, Detail = 5 };
inline constexpr int kDebugLogTypeCount = 6;

// The topic of a debug line, printed at its head.
enum class SubDebugLogType : int {
    GPGS = 0,
    DB = 1,
    IN_GAME = 2,
    OUT_GAME = 3,
    UNITY_ADS = 4,
    RESERVED = 5,
    COMMON = 6,
    FIREBASE = 7,
    TICKET = 8,
    REVIEW = 9,
    GREAT_EQUIPBOX = 10,
    EPIC_EQUIPBOX = 11,
    ADMOB = 12,
    YOUTUBE = 13,
    PHOTON = 14,
};
inline constexpr int kSubDebugLogTypeCount = 15;

const char* debugLogTypeName(DebugLogType type);
const char* subDebugLogTypeName(SubDebugLogType topic);

// The log lives in the developer overlay, which only operator accounts have. Without it these calls do nothing.

// Whether anything is listening: ask before building a long dump text.
bool hasDebugLog();

// Writes one printf-style line. May be called from any thread.
[[gnu::format(printf, 3, 4)]] void debugLog(DebugLogType type, SubDebugLogType topic, const char* format, ...);

// Appends to the record dump; adds an entry to the ring of database writes; replaces the dump of one RankingType.
void debugDumpRecord(const std::string& text);
void debugDumpDatabaseWrite(const std::string& text);
void debugDumpRanking(const std::string& text, int rankingType);
