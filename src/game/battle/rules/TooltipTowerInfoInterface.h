#pragma once

#include <string>

enum class CharacterType : int;

// The tower tooltip of the battle screen, as the tower board fills it: finished texts for each tower kind.
class TooltipTowerInfoInterface {
public:
    virtual ~TooltipTowerInfoInterface() = default;

    virtual void setTowerIcon(CharacterType kind, const std::string& frameName) = 0;
    virtual void setDamage(CharacterType kind, const std::string& text) = 0;
    virtual void setAttackSpeed(CharacterType kind, const std::string& text) = 0;
    virtual void setCriticalShot(CharacterType kind, const std::string& markup) = 0;
    virtual void setDoubleShot(CharacterType kind, const std::string& text) = 0;
    virtual void setTowerCount(CharacterType kind, const std::string& text) = 0;
};
