#pragma once

#include "game/record/RecordLayout.h"
#include "platform/protocol/Variant.h"

#include <stdexcept>
#include <string>

// A stored record that cannot be understood. The text names the key.
struct MalformedRecord : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads the keys of one node of a stored record into their fields: the visitor of RecordLayout for loading. An
// absent key leaves its field alone, and a key of the wrong kind throws MalformedRecord. Whatever is read is also
// written to a dump text for the developer overlay.
class RecordReader {
public:
    // What stands around a key and its value in the dump.
    struct DumpStyle {
        const char* before;
        const char* between;
        const char* after;
    };
    static constexpr DumpStyle kSectionKey{"  ", ": ", "\n"};
    static constexpr DumpStyle kChildKey{"    ", ": ", "\n"};
    static constexpr DumpStyle kQuestKey{"    ", "(", ")"};
    static constexpr DumpStyle kInlineKey{" ", "(", ")"};

    RecordReader(const firebase::Variant& node, const DumpStyle& style, std::string& dump);

    bool has(const std::string& key) const { return !m_node.child(key).is_null(); }

    void operator()(const std::string& key, int& field);
    void operator()(const std::string& key, float& field);
    void operator()(const std::string& key, bool& field);
    void operator()(const std::string& key, std::string& field);
    void operator()(const std::string& key, std::set<std::string>& words);
    void operator()(const std::string& key, std::map<int, TutorialState>& states);
    void operator()(const std::string& key, std::map<TodayLimitedAdType, int>& allowances);
    void operator()(const std::string& key, std::map<SettingCheckState, bool>& checks);
    void operator()(const std::string& key, RecordLayout::Language language);
    void operator()(const std::string& key, RecordLayout::DailyQuestKeys quests);
    void operator()(const std::string& key, RecordLayout::OptionLevels options);

    template <class Enum>
    requires std::is_enum_v<Enum>
    void operator()(const std::string& key, Enum& field)
    {
        int number = toInt(field);
        (*this)(key, number);
        field = static_cast<Enum>(number);
    }

private:
    // Null when the key is absent.
    const firebase::Variant* find(const std::string& key, firebase::Variant::Type kind) const;
    // Also dumps the text.
    const std::string* findText(const std::string& key);
    void dump(const std::string& key, const std::string& value, const DumpStyle& style);

    const firebase::Variant& m_node;
    const DumpStyle& m_style;
    std::string& m_dump;
};
