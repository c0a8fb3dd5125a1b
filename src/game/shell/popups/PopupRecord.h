#pragma once

#include <string>
#include <string_view>
#include <vector>

// A record of the popup table, ready to be shown.
struct PopupRecord {
    // Fills the message's "%s" marks from the arguments, in order, and makes line breaks of its written-out "\n".
    static PopupRecord load(const std::string& key, const std::vector<std::string>& arguments = {});

    bool typeContains(std::string_view word) const { return type.find(word) != std::string::npos; }

    std::string type;
    std::string title;
    std::string message;
};
