#pragma once

// The named colours of the constants table, which the markup of UiTextMultiColor writes as "@SKY".
enum class CommonColor : int {
    White = 0,
    Black,
    Gray,
    Red,
    Yellow,
    Green,
    Orange,
    Blue,
    Sky,
    LightGreen,
    LightRed,
    Purple,
};

enum class StageDifficulty : int { VeryEasy = 0, Easy, Normal, Hard, VeryHard };

// These only number the members of a family of pictures.
enum class PlayerMainBulletType : int { None = -1, Type0 = 0, Type1, Type2, Type3 };
enum class PlayerSubBulletType : int { None = -1, Type0 = 0, Type1, Type2, Type3, Type4 };
enum class PlayerSpaceShipType : int { Type0 = 0, Type1, Type2, Type3 };
enum class enSpellName : int {};
