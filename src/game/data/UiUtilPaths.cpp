/*
 * Builds the paths of pictures from numbers and enumerators; nothing is loaded here, nor is it
 * checked that a file exists. Enumerators go straight into formatText, which prints them as
 * integers, so their values are part of the file names and must not be renumbered without the
 * pictures. Numbers out of range are treated in different ways: some functions quietly return the
 * empty text, some report first, some report and still build the path, and others take the number
 * as it comes.
 */
#include "game/data/UiUtil.h"

#include "game/core/AppSeam.h"
#include "game/data/EquipmentIndex.h"
#include "game/data/GameMode.h"
#include "game/data/ItemType.h"
#include "game/data/OptionType.h"
#include "game/data/ShopType.h"
#include "game/data/SkillType.h"
#include "game/data/SpriteAniType.h"
#include "game/data/TextFormat.h"
#include "platform/engine/base/Diagnostics.h"

namespace {

// A run of consecutive option values, both ends included, whose pictures are numbered from 0 at
// `first`.
struct AttributeFamily {
    enOptionType first;
    enOptionType last;
    const char* pattern;
};

constexpr AttributeFamily kAttributeFamilies[] = {
    {enOptionType::BattleAttributeFirst, enOptionType::BattleAttributeLast, "common/image/common/attribute_%d_nor.png"},
    {enOptionType::GrowthAttributeFirst, enOptionType::GrowthAttributeLast, "common/image/common/growth_%d_nor.png"},
    {enOptionType::MissionAttributeFirst, enOptionType::MissionAttributeLast,
     "common/image/common/mission_attr_%d.png"},
};

// Both ends count as inside. The cast lets enumerations be tested like numbers, so a None of -1
// falls outside a range that starts at 0.
template <class Number>
bool isWithin(Number number, int first, int last)
{
    return static_cast<int>(number) >= first && static_cast<int>(number) <= last;
}

// The tutorial has no pictures of its own.
GameMode pictured(GameMode mode)
{
    return mode == GameMode::Tutorial ? GameMode::Normal : mode;
}

// Relies on the order of the slots: those before the first accessory have the same numbers as
// their ItemType, then come the accessories, then the runestones. A slot outside the range gives
// None. Moving a slot or an item type breaks the cast.
ItemType typeWornIn(EquipmentIndex slot)
{
    if (!isWithin(slot, 0, kEquipmentPositionCount - 1))
        return ItemType::None;
    if (slot < kFirstAccessoryPosition)
        return static_cast<ItemType>(slot);
    return slot < kFirstRunestonePosition ? ItemType::Accessory : ItemType::Runestone;
}

} // namespace

SpriteAniType UiUtil::getPlayerSubBulletLightningFxType(PlayerSubBulletType type)
{
    using enum SpriteAniType;
    // Indexed by the bullet type. The last entry breaks the sequence, Type4 giving Lightning6, so
    // the effect cannot be had by adding the type to Lightning0. A type outside the table, None
    // included, is reported and gets Lightning0.
    constexpr SpriteAniType kEffects[] = {Lightning0, Lightning1, Lightning2, Lightning3, Lightning6};
    return engine::verify(isWithin(type, 0, std::ssize(kEffects) - 1)) ? kEffects[toInt(type)] : Lightning0;
}

std::string UiUtil::getBulletImagePath(int number)
{
    return formatText("game_object/bullet/image/bullet_%d.png", number);
}

// Enemy bullets are drawn from the general bullet pictures; bosses have a numbering of their own.
std::string UiUtil::getEnemyBulletPngPath(int number)
{
    return getBulletImagePath(number);
}

std::string UiUtil::getBossBulletPngPath(int number)
{
    return formatText("game_object/bullet/image/boss_%d.png", number);
}

// None gives the empty text without a report, and Type2 gives main_2.png. The bounds repeat the
// enumeration's ends, so a further type needs them widened here and in the drone's function below.
std::string UiUtil::getPlayerMainBulletPngPath(PlayerMainBulletType type)
{
    return isWithin(type, 0, 3) ? formatText("game_object/bullet/image/main_%d.png", type) : "";
}

std::string UiUtil::getPlayerDroneMainBulletPngPath(PlayerMainBulletType type)
{
    return isWithin(type, 0, 3) ? formatText("game_object/bullet/image/drone_main_%d.png", type) : "";
}

// Sub bullets have five types, so the last number is 4. The sub_ and sub2_ pictures are two sets
// with the same numbering.
std::string UiUtil::getPlayerSubBulletPngPath(PlayerSubBulletType type)
{
    return isWithin(type, 0, 4) ? formatText("game_object/bullet/image/sub_%d.png", type) : "";
}

std::string UiUtil::getPlayerSubBullet2PngPath(PlayerSubBulletType type)
{
    return isWithin(type, 0, 4) ? formatText("game_object/bullet/image/sub2_%d.png", type) : "";
}

std::string UiUtil::getPlayerCsbPath(PlayerSpaceShipType type)
{
    return isWithin(type, 0, 3) ? formatText("game_object/player/spaceship_%d.csb", type) : "";
}

// Unlike the ship and bullet paths, a type out of range is reported here before the empty text is
// returned.
std::string UiUtil::getPlayerPortraitPath(CharacterType type)
{
    return engine::verify(isWithin(type, 0, 3)) ? formatText("common/image/common/character_icon_%d.png", type) : "";
}

std::string UiUtil::getEnemyPngPath(int number)
{
    return formatText("game_object/image/light_moving_enemy/%d.png", number);
}

std::string UiUtil::getEnemyBoosterPath(int number)
{
    return formatText("game_object/image/light_moving_enemy/booster_%d.png", number);
}

std::string UiUtil::getEnemyIconPath(int number)
{
    return formatText("common/image/enemy_icon/%d.png", number);
}

// Footholds are numbered 0 to 4; other numbers quietly give the empty text.
std::string UiUtil::getEnemyFootHoldPath(int number)
{
    return isWithin(number, 0, 4) ? formatText("sprite/GameObject/foothold_%d.png", number) : "";
}

std::string UiUtil::getEnemyFootHoldBgPath(int /*number*/)
{
    return "sprite/GameObject/foothold_bottom.png";
}

std::string UiUtil::getEnemyProgressBgPath(int /*number*/)
{
    return "sprite/GameObject/attack_progress_bg.png";
}

std::string UiUtil::getEnemyProgressTopBgPath(int /*number*/)
{
    return "sprite/GameObject/attack_progress_top_bg.png";
}

std::string UiUtil::getEnemyPeriodBarPath(int /*number*/)
{
    return "sprite/GameObject/attack_period_progress.png";
}

std::string UiUtil::getEnemyDelayBarPath(int /*number*/)
{
    return "sprite/GameObject/attack_delay_progress.png";
}

std::string UiUtil::getTileMetaInfoPath(GameMode mode)
{
    // The mode is only checked and does not choose the file: every mode in range gets the same
    // path.
    if (!engine::verify(isWithin(mode, 0, kGameModeCount - 1)))
        return {};
    return "background/adventure/aa_bg_64x64_metainfo.png"; // not shipped
}

// Takes the bare name, without folder or extension: "forest" gives "background/forest.png".
std::string UiUtil::getIngameBgImagePath(const std::string& name)
{
    return formatText("background/%s.png", name);
}

std::string UiUtil::getMapBgPath(int number)
{
    return formatText("sprite/bg/%d.png", number);
}

std::string UiUtil::getMapCardPath(int chapter)
{
    return formatText("out_game/image/chapter/map_card_%d.png", chapter);
}

std::string UiUtil::getChpaterNoImagePath(int chapter)
{
    // At least two digits: chapter 7 is 07.png and chapter 12 is 12.png.
    return formatText("out_game/image/chapter/%02d.png", chapter);
}

std::string UiUtil::getBossPortraitPath(int number)
{
    return formatText("common/image/boss/boss_%d.png", number);
}

std::string UiUtil::getBossPicturePath(int number)
{
    // The number names both the folder and the file, so boss 3 is
    // "game_object/boss/image/3/3.png".
    return formatText("game_object/boss/image/%d/%d.png", number, number);
}

std::string UiUtil::getPatternIconPath(int number)
{
    return formatText("common/image/pattern/%d.png", number);
}

std::string UiUtil::getStageStarIconPath(int stars)
{
    // A count outside 0 to 3 is reported, but the path is still built from it, so the result is
    // not empty.
    engine::verify(isWithin(stars, 0, 3));
    return formatText("stage_list/image/stage_star_%d.png", stars);
}

std::string UiUtil::getChapterStarIconPath(int stars)
{
    engine::verify(isWithin(stars, 0, 3));
    return formatText("stage_list/image/chapter_star_%d.png", stars);
}

std::string UiUtil::getNewlyOpenedChapterStarIconPath()
{
    return "stage_list/image/chapter_blue_star_3.png";
}

std::string UiUtil::getGameModeBgPath(GameMode mode)
{
    // The mode goes through pictured() here and in the next two functions, so the tutorial shows
    // the pictures of the normal mode.
    return formatText("common/image/common/game_mode_title_bg_%d.png", pictured(mode));
}

std::string UiUtil::getGameModeNamePath(GameMode mode)
{
    // The title is a picture for each language. The tag is asked for at every call, so a path kept
    // from before a change of language still names the old one.
    return formatText("common/image/common/game_mode_title_%d_%s.png", pictured(mode), appSeam().languageTag());
}

std::string UiUtil::getGameModeIconPath(GameMode mode)
{
    return formatText("in_game/image/common/game_mode_%d.png", pictured(mode));
}

std::string UiUtil::getItemRankBgPath(ItemRank rank)
{
    constexpr int kNoRankPicture = 99;
    // None is let through on purpose of the range, as it has a picture of its own, numbered 99.
    // Other values outside the ranks are reported and give the empty text.
    if (!engine::verify(isWithin(rank, toInt(ItemRank::None), kItemRankCount - 1)))
        return {};
    return formatText("common/image/item/rank/item_rank_%d.png", rank == ItemRank::None ? kNoRankPicture : toInt(rank));
}

std::string UiUtil::getEmptyItemSlotBgPath(ItemType type)
{
    // The picture is numbered by item type; a type that is neither equipment nor runestone is
    // reported.
    return engine::verify(isEquipmentOrRunestone(type))
               ? formatText("common/image/item/empty_item/item_bg_%d.png", type)
               : "";
}

std::string UiUtil::getEmptyItemSlotBgPath(EquipmentIndex slot)
{
    // Goes by the type worn in the slot, so all accessory slots share one picture, and so do all
    // runestone slots.
    return getEmptyItemSlotBgPath(typeWornIn(slot));
}

std::string UiUtil::getEmptyMasterItemSlotBgPath(MasterEquipmentIndex slot)
{
    // Master slots are numbered by the slot itself and not by an item type, so each has its own
    // picture.
    return engine::verify(isWithin(slot, 0, kMasterPositionCount - 1))
               ? formatText("common/image/item/empty_item/master_item_bg_%d.png", slot)
               : "";
}

std::string UiUtil::getStarIconPath(int total, int filled)
{
    constexpr int kMostStars = 5;
    // There is at least one star in total, while none need be filled. Three of five filled gives
    // star_5_3.png.
    if (!engine::verify(isWithin(total, 1, kMostStars) && isWithin(filled, 0, kMostStars)))
        return {};
    return formatText("common/image/common/star_%d_%d.png", total, filled);
}

std::string UiUtil::getNotPatchedRelicIconPath()
{
    return "common/image/item/20/not_patched_relic.png";
}

std::string UiUtil::getRandomItemIconPath()
{
    return "common/image/item/random_item.png";
}

std::string UiUtil::getAssetIconPath(ItemIndex asset)
{
    switch (asset) {
    case ItemId::Gold: return "common/image/common/gold_icon.png";
    case ItemId::Gem: return "common/image/common/gem_icon.png";
    case ItemId::Ticket: return "common/image/common/ticket_icon.png";
    // Only these three assets have an icon here; another item is reported and gives the empty
    // text.
    default: engine::assertionFailed(); return {};
    }
}

std::string UiUtil::getCostTypeIconPath(CostType type)
{
    switch (type) {
    case CostType::Gold: return "sprite/cost_icon/coin.png";
    case CostType::Premium: return "sprite/cost_icon/iap_cost_icon.png";
    case CostType::RewardedAd: return "sprite/cost_icon/play_movie_yellow.png";
    case CostType::Free: return "sprite/cost_icon/free_cost_icon.png";
    // A cost type without a case is reported; a new one needs its icon added above.
    default: engine::assertionFailed(); return {};
    }
}

std::string UiUtil::getAttributeButtonIconPath(enOptionType attribute)
{
    for (const AttributeFamily& family : kAttributeFamilies) {
        // The number is the distance from the start of the family, so the third growth attribute
        // gives growth_2_nor.png. The first family that fits wins, which needs the ranges not to
        // overlap.
        if (attribute >= family.first && attribute <= family.last)
            return formatText(family.pattern, toInt(attribute) - toInt(family.first));
    }
    engine::assertionFailed();
    return {};
}

// The attribute must belong to the mission family, as its range is not tested here: the number is
// simply the distance from the first, 0 for the first itself.
std::string UiUtil::getMissionRewardIconPath(enOptionType attribute)
{
    return formatText("common/image/common/mission_attr_%d_s.png",
                      toInt(attribute) - toInt(enOptionType::MissionAttributeFirst));
}

std::string UiUtil::getMissionCrystalPath(int number)
{
    return formatText("in_game/image/common/crystal_%d_nor.png", number);
}

std::string UiUtil::getSkillIconPath(SkillType skill)
{
    // Random is tested first because its picture has a name in place of a number.
    if (skill == SkillType::Random)
        return "in_game/image/skill/skill_random.png";
    return formatText("in_game/image/skill/skill_%d.png", skill);
}

std::string UiUtil::getSkillIconBgPath(SkillTier tier)
{
    // Tiers run from 0 to Epic. One beyond is reported, but its path is built all the same.
    engine::verify(isWithin(tier, 0, toInt(SkillTier::Epic)));
    return formatText("in_game/image/skill/skill_btn_tier_%d_nor.png", tier);
}

std::string UiUtil::getSpellIconPath(enSpellName spell)
{
    return formatText("in_game/image/spell/spell_%d.png", spell);
}

// Uses the same number as getSpellIconPath, so each spell needs both pictures.
std::string UiUtil::getSpellLockedIconPath(enSpellName spell)
{
    return formatText("in_game/image/spell/locked_spell_%d.png", spell);
}

std::string UiUtil::getRankIconPath(int place)
{
    // Places count from 1, so place 0 is reported just like place 21; the path is built in either
    // case.
    engine::verify(isWithin(place, 1, 20));
    return formatText("out_game/image/ranking/rank_%d.png", place);
}

std::string UiUtil::getInputTextBoxPath()
{
    return "sprite/common/blue_round_90.png";
}

std::string UiUtil::getTutorialStencilCircle()
{
    return "sprite/tutorial/circle_for_fake_stencil.png";
}
