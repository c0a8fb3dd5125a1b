#pragma once

#include <map>
#include <memory>

namespace engine {
class Node;
}
namespace engine::ui {
class ListView;
class Text;
class Widget;
} // namespace engine::ui
class DataItemOption;
enum class CharacterType : int;

// A character's name above a list of stat rows. Each row is named after the id of an item option, whose name from
// the option table labels it.
class CharacterInfoUi {
public:
    struct CharacterStatWidget {
        engine::ui::Widget* row = nullptr;
        engine::ui::Text* name = nullptr;
        engine::ui::Text* value = nullptr;
        std::shared_ptr<DataItemOption> option;
    };

    CharacterInfoUi() = default;
    CharacterInfoUi(const CharacterInfoUi&) = delete;
    CharacterInfoUi& operator=(const CharacterInfoUi&) = delete;
    virtual ~CharacterInfoUi() = default;
    // Two rows of one option id, or an id that the table lacks, stop the application.
    static std::shared_ptr<CharacterInfoUi> create(engine::Node* node);

    engine::Node* getNode() const { return m_node; }
    void setCharacter(CharacterType /*type*/) {}
    const std::map<int, std::shared_ptr<CharacterStatWidget>>& getStatRows() const { return m_stats; }

private:
    bool initResources();

    engine::Node* m_node = nullptr;
    engine::ui::Text* m_characterName = nullptr;
    engine::ui::ListView* m_statList = nullptr;
    std::map<int, std::shared_ptr<CharacterStatWidget>> m_stats;
};
