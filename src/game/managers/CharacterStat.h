#pragma once

// The stats of one tower kind. "Hp0" is against enemies with hit points, "Hp1" against those with a shield.
struct CharacterStat {
    float damage = 0;                     // of one shot
    float damagePerUpgrade = 0;           // read from the base stats only
    float doubleShotChancePerUpgrade = 0; // read from the base stats only
    float attackPeriod = 0;               // seconds between shots
    float attackRange = 0;
    int upgradeCost = 0;         // SP for the first damage upgrade
    int deltaCostPerUpgrade = 0; // and how much more for each further one
    int doubleShotUpgradeCost = 0;
    int deltaCostPerDoubleShotUpgrade = 0;
    float criticalChanceHp0 = 0;
    float criticalChanceHp1 = 0;
    float criticalDamageRatio = 0; // damage factor of a critical shot
    float criticalChancePerUpgrade = 0;
    float doubleCriticalChanceHp0 = 0; // chance that a critical shot counts twice
    float doubleCriticalChanceHp1 = 0;
    float doubleShotChance = 0;
    float armorPenetration = 0;            // share of the target's armour that is ignored
    float armorChangePerHit = 0;           // added to the target's armour
    float damageBonusEnemyType0 = 0;       // against normal enemies
    float damageBonusEnemyType1 = 0;       // against elites
    float damageBonusEnemyType2 = 0;       // against bosses
    float extraDamage = 0;                 // flat, per hit
    float criticalVulnerabilityPerHit = 0; // added to the target's critical vulnerability
};
