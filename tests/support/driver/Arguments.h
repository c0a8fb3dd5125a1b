#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace drive {

// A command that could not be met. The script runner adds the place.
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What follows a command's name on its line, taken from left to right. Taking what is not there is a Failure.
class Arguments {
public:
    explicit Arguments(std::string_view text);

    bool empty() const { return rest_.empty(); }
    // Up to the next blank.
    std::string word();
    double number();
    double numberOr(double fallback) { return empty() ? fallback : number(); }
    // A word of the form KEY=VALUE, taken apart.
    std::pair<std::string, std::string> keyAndValue();
    // Takes the next word if it is this one.
    bool accept(std::string_view expected);
    // All that is left; may be empty.
    std::string rest();

private:
    std::string rest_;
};

} // namespace drive
