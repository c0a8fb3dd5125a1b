#include "service/database/AccessRules.h"

#include "platform/protocol/Errors.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Paths.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <span>

namespace service {

using firebase::Variant;
using namespace firebase::database;
using namespace protocol;
using Keys = std::span<const std::string_view>;

namespace {

// A pattern is a path whose keys may be:
//   @     the player's own user id
//   *     any key
//   li#   the letters, then a number written as "%d" writes it
//   s#+   one or more such keys
//   ...   at the end: the node reached so far, and everything below it
constexpr std::string_view kReadable[] = {
    "/users/@/...",           "/server/common/...",         "/server/coupon/...",          "/server/mailbox/...",
    "/server/notice/...",     "/server/league_rank/...",    "/server/league_infinite/...", "/ranking/...",
    "/league_rank/li#/s#+/c", "/league_infinite/li#/s#+/c",
};

enum class Move { Freely, UpByOne, ByOneEitherWay, DownByOne };

// Where each player's own record lies: /users/<uid>.
constexpr std::string_view kRecords = "/users/";

// One value of a node that a player writes outside the record. A field without a name is the node itself.
struct Field {
    enum class Kind { Whole32, Text };

    std::string_view name;
    Kind kind;
    size_t maxBytes = 0;
    // When given, the only texts that it may hold.
    bool (*isWellFormed)(std::string_view text) = nullptr;
    std::string_view shape = {};
};

bool isLetters(std::string_view text, size_t count, char first, char last)
{
    return text.size() == count && std::ranges::all_of(text, [&](char c) { return c >= first && c <= last; });
}

bool isDigits(std::string_view text, size_t count)
{
    return isLetters(text, count, '0', '9');
}

// The way of signing in, and the device's language, as the game writes them when a player joins.
bool isJoinLogText(std::string_view text)
{
    const size_t space = text.find(' ');
    const std::string_view method = text.substr(0, space);
    return space != std::string_view::npos && (method == "gpg" || method == "email" || method == "none") &&
           isLetters(text.substr(space + 1), 2, 'a', 'z');
}

constexpr Field kBestEntry[] = {{"score", Field::Kind::Whole32},
                                {"nick", Field::Kind::Text, kMaxNickBytes},
                                {"data", Field::Kind::Text, kMaxBestDataBytes}};
constexpr Field kJoinLog[] = {
    {"", Field::Kind::Text, kMaxJoinLogBytes, isJoinLogText, "a way of signing in, a space and a language code"}};
constexpr Field kLog[] = {{"", Field::Kind::Text, kMaxLogBytes}};

int64_t numberIn(std::string_view key)
{
    const size_t digits = key.find_first_of("0123456789");
    int64_t number = -1;
    if (digits != std::string_view::npos)
        std::from_chars(key.data() + digits, key.data() + key.size(), number);
    return number;
}

bool isRanking(std::string_view key)
{
    return numberIn(key) < kRankingCount;
}

bool isBestEntry(Keys keys)
{
    return isRanking(keys[1]);
}

bool isRankingBucket(Keys keys)
{
    return isRanking(keys[1]) && numberIn(keys[3]) < kRankingBucketCount;
}

// A join log's date and country, as the game names them: /server/join/<year>/<month>/<day>/<country>/<uid>.
bool isJoinLogKey(Keys keys)
{
    const auto isWithin = [](std::string_view digits, int first, int last) {
        const int number = (digits[0] - '0') * 10 + (digits[1] - '0');
        return number >= first && number <= last;
    };
    return isDigits(keys[2], 4) && isDigits(keys[3], 2) && isWithin(keys[3], 1, 12) && isDigits(keys[4], 2) &&
           isWithin(keys[4], 1, 31) && isLetters(keys[5], 2, 'A', 'Z');
}

// A log's category and local time, as the game names them: /server/log/<category>/<uid>/<yymmdd_hhmmss>.
bool isLogKey(Keys keys)
{
    const std::string_view category = keys[2];
    const std::string_view time = keys[4];
    return !category.empty() && category.size() <= kMaxLogCategoryBytes &&
           std::ranges::all_of(category,
                               [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }) &&
           time.size() == 13 && isDigits(time.substr(0, 6), 6) && time[6] == '_' && isDigits(time.substr(7), 6);
}

// A counter of a league's tree, whose keys number a branch on the levels above the last and a score on the last.
bool isLeagueCounter(Keys keys)
{
    const Keys levels = keys.subspan(2, keys.size() - 3);
    return numberIn(keys[1]) < kLeagueCount && levels.size() <= static_cast<size_t>(kLeagueTreeDepth) &&
           std::ranges::all_of(levels, [](std::string_view key) { return numberIn(key) <= kLeagueTopScore; });
}

struct WriteRule {
    // The node, and all below it when it ends in "...".
    std::string_view pattern;
    Move move;
    // When given, all that the node may hold.
    std::span<const Field> fields = {};
    // Whether the numbers in the keys lie within the limits.
    bool (*isInRange)(Keys keys) = nullptr;
};

constexpr WriteRule kWritable[] = {
    {"/users/@/...", Move::Freely},
    {"/ranking/ri#/best/@", Move::Freely, kBestEntry, isBestEntry},
    {"/server/join/*/*/*/*/@", Move::Freely, kJoinLog, isJoinLogKey},
    {"/server/log/*/@/*", Move::Freely, kLog, isLogKey},
    {"/ranking/ri#/bucket/bi#", Move::UpByOne, {}, isRankingBucket},
    {"/league_rank/li#/s#+/c", Move::ByOneEitherWay, {}, isLeagueCounter},
    {"/league_infinite/li#/s#+/c", Move::ByOneEitherWay, {}, isLeagueCounter},
    {"/server/coupon/*/remained_amount", Move::DownByOne},
};

// Numbers are written without leading zeros, so that one number names one node.
bool isNumber(std::string_view digits)
{
    constexpr size_t kMostDigits = 9;
    return !digits.empty() && digits.size() <= kMostDigits && (digits.size() == 1 || digits.front() != '0') &&
           digits.find_first_not_of("0123456789") == std::string_view::npos;
}

bool matchesKey(std::string_view pattern, std::string_view key, std::string_view uid)
{
    if (pattern == "@")
        return key == uid;
    const size_t digits = pattern.find('#');
    if (digits == std::string_view::npos)
        return pattern == "*" || pattern == key;
    return key.starts_with(pattern.substr(0, digits)) && isNumber(key.substr(digits));
}

// Answers how many keys the pattern took, or nothing when it does not match.
std::optional<size_t> matches(std::string_view pattern, Keys keys, std::string_view uid, bool orBelow = false)
{
    const size_t all = keys.size();
    for (const std::string_view wanted : splitPath(pattern)) {
        if (wanted == "...")
            return all - keys.size();
        if (keys.empty() || !matchesKey(wanted, keys.front(), uid))
            return std::nullopt;
        do
            keys = keys.subspan(1);
        while (wanted.ends_with('+') && !keys.empty() && matchesKey(wanted, keys.front(), uid));
    }
    if (keys.empty() || orBelow)
        return all - keys.size();
    return std::nullopt;
}

// An absent counter counts as 0, and comes to be only as the game makes it: with a first step up.
bool isAllowedStep(Move move, const Variant& before, const Change& change)
{
    const Variant* after = change.plainValue();
    if (!after)
        return move == Move::ByOneEitherWay && change.leaves.empty() && before.is_null();
    if (!after->is_int64() || !(before.is_int64() || before.is_null()))
        return false;

    const int64_t from = before.int64_value();
    const int64_t to = after->int64_value();
    const bool isUp = from < std::numeric_limits<int64_t>::max() && to == from + 1;
    const bool isDown = from > 0 && to == from - 1;
    if (move == Move::ByOneEitherWay)
        return isUp || isDown || (to == from && !before.is_null());
    return move == Move::UpByOne ? isUp : isDown;
}

Refusal denial(const std::string& path, const std::string& why = "")
{
    return {kErrorPermissionDenied, "permission denied: cannot write " + path + why};
}

std::string namesOf(std::span<const Field> fields)
{
    std::string names;
    for (const Field& field : fields)
        names += (names.empty() ? "" : ", ") + std::string(field.name);
    return names;
}

// The field that the part of a path below its node names: "" for the node itself, or a slash and a field's name.
const Field* fieldAt(std::span<const Field> fields, std::string_view below)
{
    const auto named = [&](const Field& field) {
        return field.name.empty() ? below.empty() : below.size() > 1 && below.substr(1) == field.name;
    };
    const auto field = std::find_if(fields.begin(), fields.end(), named);
    return field == fields.end() ? nullptr : &*field;
}

// A change of a node with fields, whose path is `nodeLength` bytes long: a new value for the whole node or for one
// of its fields, or their removal.
std::optional<Refusal> checkFields(const Change& change, size_t nodeLength, std::span<const Field> fields)
{
    const std::string node = change.path.substr(0, nodeLength);
    const std::string holds =
        fields.front().name.empty() ? ": it holds one text" : ": it holds only " + namesOf(fields);
    const std::string_view changed = std::string_view(change.path).substr(nodeLength);
    if (!changed.empty() && !fieldAt(fields, changed))
        return denial(change.path, ", which is not a field of " + node + holds);

    for (const Change::Leaf& leaf : change.leaves) {
        const Field* field = fieldAt(fields, std::string_view(leaf.path).substr(nodeLength));
        if (!field)
            return denial(leaf.path, ", which is not a field of " + node + holds);
        const Variant& value = leaf.value;
        if (field->kind == Field::Kind::Whole32 &&
            !(value.is_int64() && value.int64_value() >= std::numeric_limits<int32_t>::min() &&
              value.int64_value() <= std::numeric_limits<int32_t>::max()))
            return Refusal(kErrorInvalidValue, leaf.path + " must be a whole number within 32 bits");
        if (field->kind == Field::Kind::Text && !value.is_string())
            return Refusal(kErrorInvalidValue, leaf.path + " must be a text");
        if (field->kind == Field::Kind::Text && value.text().size() > field->maxBytes)
            return Refusal(kErrorTooLarge,
                           leaf.path + " is longer than its limit of " + std::to_string(field->maxBytes) + " bytes");
        if (field->isWellFormed && !field->isWellFormed(value.text()))
            return Refusal(kErrorInvalidValue, leaf.path + " must hold " + std::string(field->shape));
    }
    return std::nullopt;
}

size_t lengthOfKeys(std::string_view path, size_t keys)
{
    size_t length = 0;
    for (size_t key = 0; key < keys; ++key)
        length = std::min(path.size(), path.find('/', length + 1));
    return length;
}

// The keys of a path that a pattern took which name the writer's own node, up to its user id, or all of them where
// the pattern names no writer: a shared counter.
size_t placeKeys(std::string_view pattern, size_t taken)
{
    size_t keys = 0;
    for (const std::string_view wanted : splitPath(pattern)) {
        ++keys;
        if (wanted == "@")
            return keys;
    }
    return taken;
}

} // namespace

void AccessRules::addOperator(const std::string& uid)
{
    const std::lock_guard lock(_mutex);
    _operators.insert(uid);
    _hasOperators = true;
}

bool AccessRules::isOperator(const std::string& uid) const
{
    if (!_hasOperators)
        return false;
    const std::lock_guard lock(_mutex);
    return _operators.contains(uid);
}

bool AccessRules::mayRead(const std::string& uid, const std::string& path) const
{
    if (uid.empty())
        return false;
    const auto keys = splitPath(path);
    return isOperator(uid) || std::ranges::any_of(kReadable, [&](std::string_view pattern) {
               return matches(pattern, keys, uid).has_value();
           });
}

AccessRules::WriteCheck AccessRules::checkWriteAhead(const std::string& uid, const Change& change) const
{
    if (uid.empty())
        return {denial(change.path)};
    // The player's own record, which every save writes, is the first rule's; a user id holds no slash.
    if (uid.find('/') == std::string::npos && change.path.starts_with(kRecords) &&
        isWithin(std::string_view(change.path).substr(kRecords.size()), uid))
        return {};
    const auto keys = splitPath(change.path);
    for (const WriteRule& rule : kWritable) {
        const std::optional<size_t> taken = matches(rule.pattern, keys, uid, !rule.fields.empty());
        if (!taken)
            continue;
        if (rule.isInRange && !rule.isInRange(Keys(keys).first(*taken)))
            return {denial(change.path, ": a key in it is out of range or not of the shape that the game writes")};
        const size_t placeLength = lengthOfKeys(change.path, placeKeys(rule.pattern, *taken));
        if (!rule.fields.empty()) {
            std::optional<Refusal> refusal = checkFields(change, lengthOfKeys(change.path, *taken), rule.fields);
            return {refusal, false, refusal ? 0 : placeLength};
        }
        return {std::nullopt, rule.move != Move::Freely, placeLength};
    }
    return {denial(change.path)};
}

std::optional<Refusal> AccessRules::checkCounter(const std::string& uid, const Change& change,
                                                 const Variant& before) const
{
    const auto keys = splitPath(change.path);
    for (const WriteRule& rule : kWritable) {
        if (rule.move == Move::Freely || !matches(rule.pattern, keys, uid))
            continue;
        if (!isAllowedStep(rule.move, before, change))
            return denial(change.path, ": a shared counter moves by one");
        return std::nullopt;
    }
    return denial(change.path);
}

} // namespace service
