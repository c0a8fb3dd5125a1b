/*
 * Fills a fixed array round and round: the 190th text goes to index 189 and the next one to index
 * 0 again.
 */
#include "game/shell/debug/DumpRing.h"

void DumpRing::add(std::string text)
{
    m_entries[m_next] = std::move(text);
    m_next = (m_next + 1) % kCapacity;
}

std::string DumpRing::dump() const
{
    std::string text = "[Last insertion index: " + std::to_string(m_next - 1) + "]\n";
    for (int i = 0; i < kCapacity; ++i)
        text += std::to_string(i) + " : " + m_entries[i] + "\n";
    return text;
}
