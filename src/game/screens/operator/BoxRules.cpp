/*
 * Checks what an operator types into the boxes of a form. A rule gets its own copy of the text,
 * may tidy it, and answers with a verdict: a refusal with a reason, or an acceptance with the text
 * to keep and, for some rules, a number and a note. The rules share no state, so they can run in
 * any order. length differs from the others in that it builds a rule from two limits.
 */
#include "game/screens/operator/BoxRules.h"

#include "framework/util/StringHelpers.h"
#include "framework/util/UsefulFunction.h"
#include "game/data/ItemIndex.h"
#include "game/data/UtilManager.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

constexpr int kCentury = 2000;
constexpr int kMinCouponName = 3;
constexpr int kMaxCouponName = 20;

struct DateField {
    const char* name;
    int min;
    int max;
};
// The order is that of the digit pairs in YYMMDD, on which date relies. A year counts from 2000,
// so 20 to 40 means 2020 to 2040.
constexpr DateField kDateFields[] = {{"year", 20, 40}, {"month", 1, 12}, {"day", 1, 31}};

// Compares with the ASCII range, so the locale plays no part and the bytes of other characters in
// UTF-8 do not pass.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool canBeGiven(ItemIndex item)
{
    using namespace ItemId;
    return item == Gold || item == Gem || item == Ticket || item == GreatBoxKey || item == EpicBoxKey || isScroll(item);
}

} // namespace

BoxRule BoxRules::length(int min, int max)
{
    // The rule outlives this call, so it copies both limits. They are inclusive and count bytes,
    // so a character outside ASCII counts more than once.
    return [min, max](std::string text) {
        if (std::ssize(text) < min || std::ssize(text) > max)
            return BoxVerdict::refuse(text, formatA("length : %d ~ %d", min, max));
        return BoxVerdict::accept(text);
    };
}

BoxVerdict BoxRules::date(std::string text)
{
    if (std::ssize(text) != kDateLength)
        return BoxVerdict::refuse(text, "enter 6-digit of YYMMDD");
    // After this and the length check, the stoi calls below get two digits each and cannot throw.
    if (!std::ranges::all_of(text, isDigit))
        return BoxVerdict::refuse(text, "only supports number.");

    std::vector<int> values;
    for (const DateField& field : kDateFields) {
        // The number of values so far gives the place of the next pair: 251231 is cut at 0, 2 and
        // 4 into 25, 12 and 31.
        values.push_back(std::stoi(text.substr(2 * values.size(), 2)));
        if (values.back() < field.min || values.back() > field.max)
            return BoxVerdict::refuse(text, formatA("need %d <= %s <= %d", field.min, field.name, field.max));
    }

    // Records keep their times in 32 bits.
    const std::time_t time = UtilManager::convertToTimet(kCentury + values[0], values[1], values[2]);
    // The field limits allow years up to 2040, but an int of seconds ends in January 2038, so the
    // converted time needs a check of its own.
    if (!std::in_range<int>(time))
        return BoxVerdict::refuse(text, "need date <= 380119");
    const int seconds = static_cast<int>(time);
    return BoxVerdict::accept(text, seconds, formatA("OK. time_t = %d", seconds));
}

BoxVerdict BoxRules::itemList(std::string text)
{
    replaceA(text, "  ", " ");
    std::vector<int> numbers;
    __UsefulFunction::extractNumbersFromString(text, numbers);
    if (numbers.size() < 2)
        return BoxVerdict::refuse(text, "enter [item_index] [count] ...");
    if (numbers.size() % 2 != 0)
        return BoxVerdict::refuse(text, "enter pair : item_index + count");
    // The count is even by now, so each item number at i has its amount at i + 1. "1000 5 1100"
    // was already refused, as its last item has no amount.
    for (size_t i = 0; i < numbers.size(); i += 2) {
        if (!canBeGiven(numbers[i]))
            return BoxVerdict::refuse(text, formatA("invalid item : %d", numbers[i]));
        if (numbers[i + 1] < 1)
            return BoxVerdict::refuse(text, "need item count >= 1");
    }
    // Players' clients read the pairs between single spaces, whatever the operator typed between them.
    std::string pairs;
    for (const int number : numbers)
        pairs += (pairs.empty() ? "" : " ") + std::to_string(number);
    return BoxVerdict::accept(pairs);
}

BoxVerdict BoxRules::userList(std::string text)
{
    // An empty box is a proper answer here and means everyone, with 0 as its number. Otherwise the
    // number is how many names the text splits into.
    if (text.empty())
        return BoxVerdict::accept(text, 0, "OK. for ALL users");
    std::vector<std::string> users;
    splitA(" ", text, users);
    const int count = static_cast<int>(users.size());
    return BoxVerdict::accept(text, count, formatA("OK. for %d users", count));
}

BoxVerdict BoxRules::visibility(std::string text)
{
    // Any text means show, even "0"; only an empty box hides.
    return text.empty() ? BoxVerdict::accept(text, 0, "OK. Hide") : BoxVerdict::accept(text, 1, "OK. Show");
}

BoxVerdict BoxRules::couponName(std::string text)
{
    std::erase(text, ' ');
    // Spaces are gone before the length is measured, so "AB C1" counts as 4. The minimum also
    // makes sure that front() below has a character to read.
    const BoxVerdict verdict = length(kMinCouponName, kMaxCouponName)(text);
    if (!verdict.isValid)
        return verdict;
    if (!isLetter(text.front()))
        return BoxVerdict::refuse(text, "first character must be alphabet.");
    if (!std::ranges::all_of(text, [](char c) { return isLetter(c) || isDigit(c); }))
        return BoxVerdict::refuse(text, "only supports alphabet and number.");
    return verdict;
}

BoxVerdict BoxRules::quantity(std::string text)
{
    std::erase(text, ' ');
    // Text without a leading number reads as 0 and is refused as too small. A number too long even
    // for 64 bits is held at the largest value and refused as too large.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value < 1)
        return BoxVerdict::refuse(text, "need quantity >= 1");
    // Reading into 64 bits first lets 3000000000 be recognised here, before the cast to int could
    // change it.
    if (!std::in_range<int>(value))
        return BoxVerdict::refuse(text, "quantity is too large");
    return BoxVerdict::accept(text, static_cast<int>(value));
}
