#pragma once

#include <array>
#include <string>

// Keeps the last 190 texts added, overwriting the oldest, for the developer overlay's dump board.
class DumpRing {
public:
    static constexpr int kCapacity = 190;

    void add(std::string text);

    // The index written last, then every entry with its index, in slot order.
    std::string dump() const;

private:
    std::array<std::string, kCapacity> m_entries;
    int m_next = 0;
};
