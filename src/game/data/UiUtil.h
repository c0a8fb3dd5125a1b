#pragma once

#include "game/data/EquipmentIndex.h"
#include "game/data/ItemIndex.h"
#include "game/data/UiTypes.h"
#include "platform/engine/scene/Color.h"
#include "platform/engine/scene/Geometry.h"

#include <cstdint>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <string>

namespace engine {
class Node;
}
namespace engine::ui {
class Widget;
}

struct InGameObjectInfo;
enum class CharacterType : int;
enum class CostType : int;
enum class EnemyHpType : int;
enum class enOptionType : int;
enum class GameMode : int;
enum class ItemRank : int;
enum class ItemType : int;
enum class PhaseType : int;
enum class SkillTier : int;
enum class SkillType : int;
enum class SpriteAniType : int;

// Static helpers that screens share, so that one value reads and looks the same everywhere: texts for numbers and
// times, the colours of the constants table, the paths of numbered pictures, and a few operations on nodes.
// Texts and colours that are needed often are read from their tables once and kept.
class UiUtil {
public:
    // --- Texts
    static std::string convertNumberToStringWithComma(std::int64_t number);
    static std::string getScoreString(int score);
    static std::string getRankingString(int rank);
    // The two largest units, such as "3h 20m"; empty for a negative time.
    static std::string getShortTimeString(int seconds);
    // "mm:ss", or "hh:mm:ss" from an hour on. The day of the month counts whole days.
    static std::string createRecordTimeString(const std::tm& duration);
    // Empty beyond the seven named ranks.
    static std::string getStringByItemRank(ItemRank rank);
    static std::string getStringByItemType(ItemType type);
    static std::string getGameModeName(GameMode mode);
    static std::string getDifficultyName(StageDifficulty difficulty);

    // --- Colours. A colour text is "RRGGBB", without a prefix, and is always opaque.
    static engine::Rgb convertHexStringToColor3B(const std::string& text);
    static engine::Rgba convertHexStringToColor4B(const std::string& text);
    static std::string getCommonColorHex(CommonColor color);
    static engine::Rgb getCommonColor3B(CommonColor color);
    static engine::Rgba getCommonColor4B(CommonColor color);
    static engine::Rgb getHpColor3B(EnemyHpType type);
    static std::string getHpColorHex(EnemyHpType type);
    static engine::Rgb getPhaseColor3B(PhaseType type);
    static engine::Rgba getPhaseColor4B(PhaseType type);
    static std::string getPhaseColorHex(PhaseType type);
    static std::string getColorCodeByDifficuly(StageDifficulty difficulty);
    static engine::Rgba getColor4bByDifficuly(StageDifficulty difficulty);
    static engine::Rgba getColor4bByItemRank(ItemRank rank);
    static std::string getColorHexByItemRank(ItemRank rank);
    static std::string getEquipmentOptionColorCode(int optionLine);
    static engine::Rgba getEquipmentOptionColor4B(int optionLine);

    // --- Paths. A number that has no picture gives the empty text, which must not be loaded.
    static std::string getInGameObjectCsbPath(const std::shared_ptr<InGameObjectInfo>& object);
    // The exit of a portal, or where a jump lands.
    static std::string getInGameObjectSubCsbPath(const std::shared_ptr<InGameObjectInfo>& object);
    static std::string getInGameBulletCsbPath(const std::shared_ptr<InGameObjectInfo>& object);

    static std::string getBulletImagePath(int number);
    static std::string getEnemyBulletPngPath(int number);
    static std::string getBossBulletPngPath(int number);
    static std::string getPlayerMainBulletPngPath(PlayerMainBulletType type);
    static std::string getPlayerDroneMainBulletPngPath(PlayerMainBulletType type);
    static std::string getPlayerSubBulletPngPath(PlayerSubBulletType type);
    static std::string getPlayerSubBullet2PngPath(PlayerSubBulletType type);
    static SpriteAniType getPlayerSubBulletLightningFxType(PlayerSubBulletType type);
    static std::string getPlayerCsbPath(PlayerSpaceShipType type);
    static std::string getPlayerPortraitPath(CharacterType type);
    static std::string getEnemyPngPath(int number);
    static std::string getEnemyBoosterPath(int number);
    static std::string getEnemyIconPath(int number);
    static std::string getEnemyFootHoldPath(int number);
    // All enemies share these five.
    static std::string getEnemyFootHoldBgPath(int number = 0);
    static std::string getEnemyProgressBgPath(int number = 0);
    static std::string getEnemyProgressTopBgPath(int number = 0);
    static std::string getEnemyPeriodBarPath(int number = 0);
    static std::string getEnemyDelayBarPath(int number = 0);

    static std::string getTileMetaInfoPath(GameMode mode);
    static std::string getIngameBgImagePath(const std::string& name);
    static std::string getMapBgPath(int number);
    static std::string getMapCardPath(int chapter);
    static std::string getChpaterNoImagePath(int chapter);
    static std::string getBossPortraitPath(int number);
    // The boss as the battle's tooltips show it.
    static std::string getBossPicturePath(int number);
    static std::string getPatternIconPath(int number);
    static std::string getStageStarIconPath(int stars);
    static std::string getChapterStarIconPath(int stars);
    static std::string getNewlyOpenedChapterStarIconPath();
    static std::string getGameModeBgPath(GameMode mode);
    static std::string getGameModeNamePath(GameMode mode);
    static std::string getGameModeIconPath(GameMode mode);

    static std::string getItemRankBgPath(ItemRank rank);
    static std::string getEmptyItemSlotBgPath(ItemType type);
    static std::string getEmptyItemSlotBgPath(EquipmentIndex slot);
    static std::string getEmptyMasterItemSlotBgPath(MasterEquipmentIndex slot);
    static std::string getStarIconPath(int total, int filled);
    static std::string getNotPatchedRelicIconPath();
    static std::string getRandomItemIconPath();
    // For gold, gems and tickets.
    static std::string getAssetIconPath(ItemIndex asset);
    static std::string getCostTypeIconPath(CostType type);

    static std::string getAttributeButtonIconPath(enOptionType attribute);
    static std::string getMissionRewardIconPath(enOptionType attribute);
    static std::string getMissionCrystalPath(int number);
    static std::string getSkillIconPath(SkillType skill);
    static std::string getSkillIconBgPath(SkillTier tier);
    static std::string getSpellIconPath(enSpellName spell);
    static std::string getSpellLockedIconPath(enSpellName spell);
    static std::string getRankIconPath(int place);
    static std::string getInputTextBoxPath();
    static std::string getTutorialStencilCircle();

    // --- Nodes
    // Gives every text below the root that is named after a text key the text of that key.
    static void autoInstallConstLabel(engine::Node* root);
    // Appends every text widget below the root, parents first.
    static void getLabels(engine::Node* root, std::deque<engine::Node*>& labels);
    // Moves `second` to the right edge of `first`, plus the gap.
    static void arrangeWidgets(const engine::Node* first, engine::Node* second, float gap);
    static engine::Vec2 convertWorldSpace(const engine::Node* node);
    // Replaces each plain node below the widget by the one widget that it holds. Those named "..._loop..." stay.
    static void removeNodesInWidget(engine::ui::Widget* widget);

    // By row and column; rows run downwards. `grid` is (rows, columns), and a cell that is in the map stays as it is.
    using GridPositions = std::map<std::pair<int, int>, engine::Vec2>;
    static void calculateSpritePositionsFromCenter(engine::Vec2 center, engine::Vec2 grid, engine::Size spriteSize,
                                                   engine::Vec2 anchor, engine::Size gap, GridPositions& positions);
    static void calculateSpritePositionsFromBasePos(engine::Vec2 base, engine::Vec2 grid, engine::Size spriteSize,
                                                    engine::Vec2 anchor, engine::Size gap, GridPositions& positions);
};
