/*
 * Maps an effect's number to the sheet that holds its frames and works out where a single frame
 * lies in that sheet. The number is the index into one constant table, so the table and the enum
 * have to change together. A caller first asks for the preset, checks it for null, and then asks
 * it for the rectangle of one frame after another, from 0 to frameCount - 1. The frame count is
 * stored apart from the grid because a sheet may end in unused cells: the first one has 5 rows of
 * 4 cells but 19 frames.
 */
#include "game/widgets/SpriteAnimationPreset.h"

#include "platform/engine/base/Diagnostics.h"

#include <iterator>

namespace {

// In the order of SpriteAniType. The sheets are drawn to these measures by content/art/effects.art.
const SpriteAnimationPreset kPresets[] = {
    {"sprite/sprite_animation/EnergyField1.png", {5, 4}, 19, {256, 256}},
    {"sprite/sprite_animation/EnergyField7.png", {5, 4}, 20, {256, 256}},
    {"sprite/sprite_animation/EnergyField8.png", {3, 8}, 23, {256, 256}},
    {"sprite/sprite_animation/EnergyField10.png", {7, 4}, 28, {256, 256}},
    {"sprite/sprite_animation/EnergyField12.png", {7, 4}, 28, {256, 256}},
    {"sprite/sprite_animation/SmokeFX9.png", {5, 4}, 18, {256, 256}},
    {"sprite/sprite_animation/BasicFX11.png", {7, 4}, 28, {256, 256}},
    {"sprite/sprite_animation/BasicFX16.png", {3, 8}, 24, {256, 256}},
    {"sprite/sprite_animation/damage_physical.png", {4, 4}, 16, {128, 128}},
    {"sprite/sprite_animation/damage_fire.png", {4, 4}, 16, {128, 128}},
    {"sprite/sprite_animation/damage_ice.png", {4, 4}, 16, {128, 128}},
    {"sprite/sprite_animation/damage_storm.png", {4, 4}, 16, {128, 128}},
    {"sprite/sprite_animation/damage_heal.png", {4, 4}, 16, {128, 128}},
    {"sprite/sprite_animation/damage_physical_cri.png", {4, 4}, 16, {128, 128}},
    {"sprite/sprite_animation/damage_fire_cri.png", {4, 4}, 16, {128, 128}},
    {"sprite/sprite_animation/damage_ice_cri.png", {4, 4}, 16, {128, 128}},
    {"sprite/sprite_animation/damage_storm_cri.png", {4, 4}, 16, {128, 128}},
    {"sprite/sprite_animation/damage_heal_cri.png", {4, 4}, 16, {128, 128}},
    {"sprite/sprite_animation/center_normal.png", {5, 5}, 25, {256, 256}},
    {"sprite/sprite_animation/center_active.png", {4, 8}, 32, {256, 256}},
    {"sprite/sprite_animation/center_reach.png", {3, 4}, 12, {256, 489}},
    {"sprite/sprite_animation/summon_portal.png", {4, 8}, 32, {128, 128}},
    {"sprite/sprite_animation/summon_boss.png", {3, 5}, 15, {192, 192}},
    {"sprite/sprite_animation/explosion01.png", {4, 4}, 16, {128, 128}},
    {"sprite/sprite_animation/explosion02.png", {4, 4}, 16, {512, 512}},
    {"sprite/sprite_animation/explosion03.png", {4, 4}, 16, {512, 512}},
    {"sprite/sprite_animation/explosion04.png", {5, 2}, 10, {192, 192}},
    {"sprite/sprite_animation/explosion05.png", {7, 4}, 28, {218, 218}},
    {"sprite/sprite_animation/explosion06.png", {7, 4}, 28, {154, 154}},
    {"sprite/sprite_animation/explosion07.png", {4, 8}, 26, {128, 128}},
    {"sprite/sprite_animation/explosion08.png", {4, 8}, 32, {128, 128}},
    {"sprite/sprite_animation/explosion09.png", {5, 8}, 40, {128, 128}},
    {"sprite/sprite_animation/portal_ready.png", {5, 5}, 25, {192, 192}},
    {"sprite/sprite_animation/lucky.png", {3, 5}, 12, {192, 192}},
    {"sprite/sprite_animation/critical_fx.png", {2, 5}, 10, {192, 192}},
    {"sprite/sprite_animation/player_revival.png", {4, 4}, 16, {256, 256}},
    {"sprite/sprite_animation/target_0.png", {8, 8}, 64, {128, 128}},
    {"sprite/sprite_animation/target_1.png", {4, 8}, 32, {96, 96}},
    {"sprite/sprite_animation/target_2.png", {4, 8}, 27, {96, 96}},
    {"sprite/sprite_animation/target_3.png", {4, 8}, 32, {128, 128}},
    {"sprite/sprite_animation/target_4.png", {4, 8}, 26, {96, 96}},
    {"sprite/sprite_animation/bullet_0.png", {2, 4}, 8, {352, 154}},
    {"sprite/sprite_animation/bullet_1.png", {2, 4}, 8, {256, 128}},
    {"sprite/sprite_animation/bullet_2.png", {2, 4}, 8, {384, 192}},
    {"sprite/sprite_animation/bullet_3.png", {2, 4}, 8, {384, 192}},
    {"sprite/sprite_animation/bullet_4.png", {6, 1}, 6, {270, 215}},
    {"sprite/sprite_animation/bullet_5.png", {6, 1}, 6, {227, 178}},
    {"sprite/sprite_animation/bullet_6.png", {6, 1}, 6, {592, 256}},
    {"sprite/sprite_animation/bullet_7.png", {4, 8}, 32, {128, 256}},
    {"sprite/sprite_animation/bullet_8.png", {4, 8}, 32, {128, 256}},
    {"sprite/sprite_animation/bullet_9.png", {4, 8}, 32, {128, 256}},
    {"sprite/sprite_animation/bullet_10.png", {2, 4}, 8, {512, 256}},
    {"sprite/sprite_animation/impact_0.png", {3, 5}, 11, {192, 192}},
    {"sprite/sprite_animation/impact_1.png", {3, 5}, 11, {192, 192}},
    {"sprite/sprite_animation/impact_2.png", {3, 5}, 11, {192, 192}},
    {"sprite/sprite_animation/lightning_0.png", {4, 4}, 16, {256, 256}},
    {"sprite/sprite_animation/lightning_1.png", {4, 4}, 16, {256, 256}},
    {"sprite/sprite_animation/lightning_2.png", {4, 4}, 16, {256, 256}},
    {"sprite/sprite_animation/lightning_3.png", {4, 4}, 16, {256, 256}},
    {"sprite/sprite_animation/lightning_4.png", {4, 11}, 44, {111, 432}},
    {"sprite/sprite_animation/lightning_5.png", {4, 11}, 44, {170, 503}},
    {"sprite/sprite_animation/lightning_6.png", {4, 4}, 16, {256, 256}},
    {"sprite/sprite_animation/big_hole_0.png", {6, 6}, 32, {494, 481}},
    {"sprite/sprite_animation/portal_0.png", {2, 17}, 34, {113, 115}},
    {"sprite/sprite_animation/portal_1.png", {2, 16}, 32, {123.5f, 120}},
    {"sprite/sprite_animation/shockwave_0.png", {6, 7}, 42, {334, 350}},
    {"sprite/sprite_animation/shockwave_1.png", {8, 8}, 64, {253, 255.75f}},
    {"sprite/sprite_animation/shield_0.png", {4, 8}, 32, {256, 256}},
    {"sprite/sprite_animation/mission_success.png", {3, 5}, 15, {128, 128}},
    {"sprite/sprite_animation/mine_0.png", {5, 5}, 25, {94, 94}},
    {"sprite/sprite_animation/skill_0.png", {3, 5}, 15, {192, 192}},
    {"sprite/sprite_animation/skill_1.png", {3, 5}, 11, {192, 192}},
    {"sprite/sprite_animation/skill_2.png", {3, 5}, 12, {192, 192}},
    {"sprite/sprite_animation/skill_3.png", {6, 7}, 42, {256, 254}},
    {"sprite/sprite_animation/enemy_disappear.png", {4, 5}, 20, {192, 192}},
    {"sprite/sprite_animation/tower_fusion.png", {3, 5}, 15, {192, 192}},
    {"sprite/sprite_animation/pvp_debuff.png", {3, 5}, 15, {96, 96}},
    {"sprite/sprite_animation/enchant.png", {5, 8}, 40, {256, 256}},
};
// Catches an effect that was added to the enum without a row here, or the reverse. It compares the
// counts and not the order: two rows that changed places would still compile and make both effects
// show the other's sheet.
static_assert(std::size(kPresets) == kSpriteAniTypeCount);

} // namespace

const SpriteAnimationPreset* SpriteAnimationPreset::of(SpriteAniType type)
{
    const int index = static_cast<int>(type);
    // An enum variable can hold a number that has no name, so both ends are tested before the
    // table is read. The count itself is the first number refused, as the last row has the index
    // count - 1.
    if (index < 0 || index >= kSpriteAniTypeCount) {
        engine::stopApplication("there is no effect " + std::to_string(index));
        // Reached if stopApplication returns, and keeps the bad index away from the table.
        return nullptr;
    }
    // The pointer leads into the static table: callers share the preset and must not delete it.
    // The rows hold strings and are built at program start, so a static initialiser in another
    // source file must not rely on them.
    return &kPresets[index];
}

// The number of columns alone decides where a row ends, so the order inside grid matters. With {3,
// 8}, frame 3 is the fourth cell of the top row; with the two swapped it would be the first cell
// of the second row. The frame is not compared with frameCount, and columns() must not be 0, since
// it divides.
engine::Rect SpriteAnimationPreset::frameRect(int frame) const
{
    // The division is done in whole numbers and converted afterwards; in floats the row would get
    // a fraction and the rectangle would straddle two rows.
    const auto row = static_cast<float>(frame / columns());
    const auto column = static_cast<float>(frame % columns());
    // Sizes stay floats because some cells are not whole pixels wide or high. In portal_1, with 16
    // columns of 123.5 by 120, frame 17 is row 1, column 1 and starts at (123.5, 120).
    return {{column * frameSize.width, row * frameSize.height}, frameSize};
}
