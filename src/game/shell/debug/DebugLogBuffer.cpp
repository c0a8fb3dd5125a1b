/*
 * Cuts accepted log lines into slot-sized pieces and marks the written slots in a bit mask, which
 * takePending() empties for drawing. The mutex guards slots, serials and ring; the switches are
 * atomics and are read without it. Serials go on growing through slot changes and rewinds, so the
 * newest piece can be told whatever slot it is in.
 */
#include "game/shell/debug/DebugLogBuffer.h"

#include <algorithm>

std::string_view utf8Prefix(std::string_view text, std::size_t bytes)
{
    if (text.size() <= bytes)
        return text;

    constexpr std::size_t kMaxTrailBytes = 3;
    const auto isTrailByte = [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; };
    std::size_t end = bytes;
    // Steps back from the middle of a character to its first byte, at most three places. With
    // `bytes` 4, "ab" followed by a three-byte character is cut to 2 bytes.
    while (end > 0 && bytes - end < kMaxTrailBytes && isTrailByte(text[end]))
        --end;
    return text.substr(0, end);
}

DebugLogBuffer::DebugLogBuffer() : m_slots(1)
{
    for (auto& enabled : m_typeEnabled)
        enabled = true;
    for (auto& enabled : m_topicEnabled)
        enabled = true;
}

void DebugLogBuffer::setSlotCount(int count)
{
    const std::lock_guard lock(m_mutex);
    // Each slot needs its own bit in the 32-bit pending mask, hence the upper bound. Undrawn lines
    // are dropped here.
    m_slots.assign(std::clamp(count, 1, kMaxSlots), {});
    m_currentSlot = kNoSlot;
    m_pendingMask = 0;
}

bool DebugLogBuffer::accepts(DebugLogType type, SubDebugLogType topic) const
{
    return isEnabled() && isEnabled(type) && isEnabled(topic);
}

void DebugLogBuffer::write(DebugLogType type, SubDebugLogType topic, std::string_view text)
{
    if (!accepts(type, topic))
        return;

    const std::string head = std::string("[") + subDebugLogTypeName(topic) + "] ";
    const std::lock_guard lock(m_mutex);
    // The body runs at least once, so an empty text still takes a slot with its head alone.
    do {
        // A head of 6 bytes leaves 59 for the text: 130 ASCII bytes fill three slots with 59, 59
        // and 12.
        const std::string_view shown = utf8Prefix(text, kSlotWidth - head.size());
        m_currentSlot = (m_currentSlot + 1) % static_cast<int>(m_slots.size());
        m_slots[m_currentSlot] = {m_currentSlot, ++m_serial, head + std::string(shown), type};
        m_pendingMask |= 1u << m_currentSlot;
        m_ring.add(head + std::string(text));
        text.remove_prefix(shown.size());
    } while (!text.empty());
}

std::vector<DebugLogBuffer::DebugLogData> DebugLogBuffer::takePending()
{
    if (m_pendingMask == 0)
        return {};

    const std::lock_guard lock(m_mutex);
    // Taken under the lock, so no writer can change a slot between reading the mask and copying. A
    // slot written twice since the last call comes back once, with the newer text.
    const std::uint32_t mask = m_pendingMask.exchange(0);
    std::vector<DebugLogData> pending;
    for (std::size_t slot = 0; slot < m_slots.size(); ++slot) {
        if (mask & (1u << slot))
            pending.push_back(m_slots[slot]);
    }
    return pending;
}

int DebugLogBuffer::currentSlot() const
{
    const std::lock_guard lock(m_mutex);
    return m_currentSlot;
}

void DebugLogBuffer::rewind()
{
    const std::lock_guard lock(m_mutex);
    m_currentSlot = kNoSlot;
}

std::string DebugLogBuffer::dump() const
{
    const std::lock_guard lock(m_mutex);
    return m_ring.dump();
}
