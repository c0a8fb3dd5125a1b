/*
 * Cuts a description text into its parenthesised groups and turns the inside of a group into
 * numbers. The groups are views into the caller's text, so that text must outlive both the object
 * and the groups taken from it. A group found here can go to readValues, which splits it at the
 * commas and gives each piece to readInteger.
 */
#include "game/reserve/DetailText.h"

#include "platform/engine/base/Diagnostics.h"

#include <algorithm>

std::vector<std::string_view> DetailText::groupsAfter(std::string_view keyword) const
{
    const std::size_t at = m_text.find(keyword);
    if (at == std::string_view::npos)
        return {};
    return groupsFrom(at + keyword.size());
}

std::vector<std::string_view> DetailText::groupsFrom(std::size_t position) const
{
    std::vector<std::string_view> found;
    while (true) {
        const std::size_t open = m_text.find('(', position);
        if (open == std::string_view::npos)
            break;
        const std::size_t close = m_text.find(')', open + 1);
        // An unclosed "(" ends the search, but the groups found before it are still returned.
        if (close == std::string_view::npos)
            break;
        found.push_back(m_text.substr(open + 1, close - open - 1));
        position = close;
    }
    return found;
}

bool DetailText::readValues(std::string_view group, int count, std::vector<float>& values)
{
    if (std::count(group.begin(), group.end(), ',') < count - 1) {
        engine::stopApplication("a value group of a widget description lacks commas");
        return false;
    }
    values.clear();
    std::size_t start = 0;
    for (int i = 0; i < count; ++i) {
        const std::size_t comma = group.find(',', start);
        // For the fourth value of "10,20,30,40", find gives npos, and npos - start is still more
        // than what is left, so substr takes the rest.
        values.push_back(float(readInteger(group.substr(start, comma - start))));
        start = comma + 1;
    }
    return true;
}

int DetailText::readInteger(std::string_view piece)
{
    std::size_t i = 0;
    while (i < piece.size() && (piece[i] == ' ' || piece[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < piece.size() && (piece[i] == '-' || piece[i] == '+'))
        negative = piece[i++] == '-';
    long value = 0;
    for (; i < piece.size() && piece[i] >= '0' && piece[i] <= '9' && value < 1'000'000'000; ++i)
        value = value * 10 + (piece[i] - '0');
    return int(negative ? -value : value);
}
