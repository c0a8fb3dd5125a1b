#pragma once

#include "game/core/EnumValue.h"

enum class MasterWeaponType : int { None = -1, Weapon0 = 0, Weapon1 = 1, Weapon2 = 2, Weapon3 = 3 };
inline constexpr int kMasterWeaponCount = 4;

// Aura0 raises the double-shot chance; the others strengthen one stat of every tower kind.
enum class MasterAuraType : int { None = -1, Aura0 = 0, Aura1 = 1, Aura2 = 2, Aura3 = 3 };
inline constexpr int kMasterAuraCount = 4;

// One weapon of the master tower.
struct MasterWeaponInfo {
    MasterWeaponType type = MasterWeaponType::None; // also chooses the bullet's picture
    float damage = 0;                               // per hit, as a share of the target's maximum hit points
    float attackInterval = 0;                       // seconds between volleys
    float bulletAngle = 0;                          // the distance D and the time T that give a missile's speed:
    float bulletTime = 0;                           // it starts at D / 2T and speeds up to 3D / T
    float criticalChance = 0;                       // on top of the target's critical vulnerability
    float criticalMultiplier = 1;
    int bulletCount = 0;                   // targets per volley
    float specialValue = 0;                // the splash radius; 0 for none
    float extraDamage = 0;                 // flat, per hit
    float armorReduction = 0;              // share taken off the target's armour
    float slow = 0;                        // share taken off the target's speed
    float criticalVulnerabilityPerHit = 0; // added to the target's critical vulnerability

    void reset() { *this = {}; }
};
