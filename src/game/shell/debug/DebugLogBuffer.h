#pragma once

#include "game/core/DebugLog.h"
#include "game/shell/debug/DumpRing.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

// The lines of the debug log between being written, on any thread, and being drawn, on the main thread. Lines go
// round a fixed number of slots, one for each text on screen, and are kept whole in a ring for dumping.
class DebugLogBuffer {
public:
    static constexpr int kMaxSlots = 32;
    static constexpr int kNoSlot = -1;
    static constexpr std::size_t kSlotWidth = 65;

    struct DebugLogData {
        int slot = 0;
        int serial = 0;
        std::string text;
        DebugLogType type = DebugLogType::Detail;
    };

    DebugLogBuffer();

    void setSlotCount(int count);

    void setEnabled(bool enabled) { m_enabled = enabled; }
    void setEnabled(DebugLogType type, bool enabled) { m_typeEnabled[static_cast<int>(type)] = enabled; }
    void setEnabled(SubDebugLogType topic, bool enabled) { m_topicEnabled[static_cast<int>(topic)] = enabled; }
    bool isEnabled() const { return m_enabled; }
    bool isEnabled(DebugLogType type) const { return m_typeEnabled[static_cast<int>(type)]; }
    bool isEnabled(SubDebugLogType topic) const { return m_topicEnabled[static_cast<int>(topic)]; }
    bool accepts(DebugLogType type, SubDebugLogType topic) const;

    // Stores "[topic] text". What does not fit a slot goes on in the next, under its own head.
    void write(DebugLogType type, SubDebugLogType topic, std::string_view text);

    // The slots written since the last call, in slot order.
    std::vector<DebugLogData> takePending();

    // The slot of the newest line, or kNoSlot.
    int currentSlot() const;
    // Makes the next line take the first slot.
    void rewind();

    std::string dump() const;

private:
    std::atomic<bool> m_enabled = true;
    std::array<std::atomic<bool>, kDebugLogTypeCount> m_typeEnabled;
    std::array<std::atomic<bool>, kSubDebugLogTypeCount> m_topicEnabled;

    mutable std::mutex m_mutex;
    std::vector<DebugLogData> m_slots;
    int m_currentSlot = kNoSlot;
    int m_serial = 0;
    std::atomic<std::uint32_t> m_pendingMask = 0;
    DumpRing m_ring;
};

// The longest start of `text` that has at most `bytes` bytes and cuts no UTF-8 character.
std::string_view utf8Prefix(std::string_view text, std::size_t bytes);
