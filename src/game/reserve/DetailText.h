#pragma once

#include <string>
#include <string_view>
#include <vector>

// Reads the detail text of a widget description: keywords anywhere in the text, and values in parentheses after them,
// as in "ignore_rect(10,20,30,40)". A group runs from a "(" to the next ")".
class DetailText {
public:
    explicit DetailText(std::string_view text) : m_text(text) {}

    bool has(std::string_view keyword) const { return m_text.find(keyword) != std::string_view::npos; }

    // The texts inside every group from the first occurrence of the keyword to the end; none without the keyword.
    std::vector<std::string_view> groupsAfter(std::string_view keyword) const;
    // The texts inside every group of the whole text.
    std::vector<std::string_view> groups() const { return groupsFrom(0); }

    // Reads `count` comma-separated integers of a group as floats. A group with too few commas stops the application
    // and answers false.
    static bool readValues(std::string_view group, int count, std::vector<float>& values);
    // Leading spaces are skipped, and reading stops at the first character that is not a digit; no digits give 0.
    static int readInteger(std::string_view piece);

private:
    std::vector<std::string_view> groupsFrom(std::size_t position) const;

    std::string_view m_text;
};
