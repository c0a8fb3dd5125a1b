#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// An input that stands for several messages: each is a length of two bytes, low byte first, and that many bytes (or
// what is left, when the input ends sooner).
inline std::vector<std::string_view> splitMessages(const uint8_t* data, size_t size)
{
    std::vector<std::string_view> messages;
    const auto* bytes = reinterpret_cast<const char*>(data);
    size_t at = 0;
    while (at + 2 <= size) {
        const size_t length = std::min<size_t>(data[at] | size_t{data[at + 1]} << 8, size - at - 2);
        messages.emplace_back(bytes + at + 2, length);
        at += 2 + length;
    }
    return messages;
}

// A broken promise of the code under test: libFuzzer and the replay both stop on it.
#define FUZZ_REQUIRE(condition)                                                                                        \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            __builtin_trap();                                                                                          \
    } while (false)
