#pragma once

#include "game/data/DataBase.h"
#include "game/data/EnemyType.h"

#include <string>

// One kind of enemy: a path enemy, an elite or a boss. The weights are factors on the stage's base values.
class DataEnemy final : public Core::RefCount, public DataBase {
    DECLARE_CLASS_WITH_PROPERTIES(DataEnemy)

    void setChecksum(std::ostringstream& text) override;
    void Install();

    int key = 0;
    int resIndex = 0; // the number of its pictures
    EnemyType kind = EnemyType::Normal;
    // Gameplay rewrites this for a boss or an elite each time it prepares one.
    EnemyHpType hpKind = EnemyHpType::Hp;
    float hpWeight = 0;
    float armorWeight = 0;
    float speedWeight = 0;
    float collisionRadius = 0;
    float collisionDamageWeight = 0;
    float bulletDamageWeight = 0;
    bool reinforced = false;
    EnemySkillType skillKind = EnemySkillType::None;
    float skillValue1 = 0;
    float skillValue2 = 0;
    std::string skillText; // may hold placeholders such as "[1:I]" for the two values
    std::string skillShortText;
    Util::String name;
    Util::String skillDesc; // a UI-text key; empty without a skill text

private:
    // As read from the file; the game uses hpKind, kind and skillKind.
    int hpType = 0;
    int enemyType = 0;
    int skillType = 0;
};
