#pragma once

#include "game/managers/CharacterDetail.h"

#include <memory>

class PlayerBase;

// Owns the stat sheet and assembles it from the player's equipment, master equipment and attributes. It also keeps
// the player's level, and hands out the tower board of the running game.
class CharacterManager {
public:
    // Starts a new, empty sheet. Holders of the previous one keep theirs.
    void initManager();

    // Empty before the first login.
    std::shared_ptr<CharacterDetail> getCharacterDetail() const { return m_detail; }
    std::shared_ptr<CommonDetail> getCommonDetail() const;

    void setPlayerUnit(std::shared_ptr<PlayerBase> unit) { m_playerUnit = std::move(unit); }
    std::shared_ptr<PlayerBase> getPlayerUnit() const { return m_playerUnit; }

    // What the player has selected in the running game, or None.
    MasterWeaponType getMasterWeaponType() const;
    MasterAuraType getMasterAuraType() const;

    // Assembles the sheet anew, in place. While the game order names a rank-league game, its limits apply.
    void reloadAllCharacterAbility();
    // Readies the sheet for a game: the in-game stats start from the assembled ones.
    void loadBaseStat();
    // Clears the PvP state and the revivals of the last game.
    void resetCharacterDetail();

    void initTargetExp();
    // Performs at most one level-up and stages it. Experience beyond the target is not carried over.
    bool checkLevelUp();

private:
    void loadDefaultStat();
    void loadEquipmentStat();
    void loadMasterEquipmentStat();
    void loadAttributeStat();
    void applyAllStats();

    std::shared_ptr<CharacterDetail> m_detail;
    std::shared_ptr<PlayerBase> m_playerUnit;
    std::shared_ptr<CommonDetail> m_commonDetail;
};
