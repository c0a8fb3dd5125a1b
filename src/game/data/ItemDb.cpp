/*
 * Converts an item slot to and from a line of numbers and maintains its options and score. Both
 * readers leave the options to readOptions, which checks the whole option text before it replaces
 * them and then refreshes the score. setOptionLevel does not touch the score, so a caller that
 * changes levels has to run calculateScore afterwards.
 */
#include "game/data/ItemDb.h"

#include "framework/util/StringHelpers.h"
#include "framework/util/UsefulFunction.h"

#include <span>
#include <vector>

namespace {

// Index, rank, lock mark, level and enchanted option come before the option text.
constexpr size_t kItemFieldCount = 5;
// The count and one option.
constexpr size_t kShortestOptionText = 3;

std::vector<int> numbersIn(const std::string& text)
{
    std::vector<int> numbers;
    __UsefulFunction::extractNumbersFromString(text, numbers);
    return numbers;
}

// Takes the numbers of an option text. False, with nothing changed, unless they are as many as they announce and each
// option has a kind.
bool readOptions(ItemDb& item, std::span<const int> numbers)
{
    // Two options need 2 * 2 + 1 = 5 numbers, as in "2 1 10 5 20". The product is taken in 64
    // bits, so a huge announced count cannot overflow.
    if (numbers.size() < kShortestOptionText || std::ssize(numbers) != 2 * int64_t{numbers[0]} + 1)
        return false;
    for (size_t i = 1; i < numbers.size(); i += 2) {
        if (numbers[i] <= toInt(enOptionType::None))
            return false;
    }

    item.options.clear();
    // An id that occurs twice ends up in the map once, with the later level.
    for (size_t i = 1; i < numbers.size(); i += 2)
        item.setOptionLevel(static_cast<enOptionType>(numbers[i]), numbers[i + 1]);
    item.calculateScore();
    return true;
}

} // namespace

std::string ItemDb::toString() const
{
    return formatA("%d %d %d %d %d ", data_index, toInt(rank), locked ? 1 : 0, level, toInt(enchanted_option)) +
           convertOptionToString();
}

void ItemDb::initFromString(const std::string& text)
{
    const std::vector<int> numbers = numbersIn(text);
    // The shortest text has 5 + 3 = 8 numbers. A shorter one leaves all fields but valid as they
    // were.
    if (numbers.size() < kItemFieldCount + kShortestOptionText) {
        valid = false;
        return;
    }

    data_index = numbers[0];
    rank = static_cast<ItemRank>(numbers[1]);
    locked = numbers[2] != 0;
    level = numbers[3];
    enchanted_option = static_cast<enOptionType>(numbers[4]);
    valid = readOptions(*this, std::span(numbers).subspan(kItemFieldCount));
}

std::string ItemDb::convertOptionToString() const
{
    std::string text = std::to_string(options.size());
    for (const auto& [id, option] : options)
        text += formatA(" %d %d", toInt(id), option.level);
    return text;
}

void ItemDb::initOptionFromString(const std::string& text)
{
    if (!readOptions(*this, numbersIn(text)))
        valid = false;
}

ItemOption& ItemDb::setOptionLevel(enOptionType id, int optionLevel)
{
    ItemOption& option = options[id];
    // Id and level must be set first, since setRealData looks up the record by id and computes the
    // value from the level.
    option.id = id;
    option.level = optionLevel;
    option.setRealData();
    return option;
}

int ItemDb::sumOfOptionLevels() const
{
    int sum = 0;
    for (const auto& [id, option] : options)
        sum += option.level;
    return sum;
}

ItemDb& ItemDb::calculateScore()
{
    score = sumOfOptionLevels();
    return *this;
}

void ItemDb::copy(const ItemDb& source)
{
    valid = source.valid;
    data_index = source.data_index;
    rank = source.rank;
    locked = source.locked;
    level = source.level;
    item_data = source.item_data;
    score = source.score;
    options = source.options;
}
