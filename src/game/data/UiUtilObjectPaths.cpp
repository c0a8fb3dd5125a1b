/*
 * Chooses the scene file that shows an object of the battle, its exit or its bullet. Each of the
 * three has a table from object type to printf pattern, which pathIn searches and fills with the
 * object's resource number. A type without a row gives the empty text; only the path of the object
 * itself treats that as an error. Unnamed objects go past the tables and are numbered by their own
 * index.
 */
#include "game/data/UiUtil.h"

#include "game/data/InGameObjectInfo.h"
#include "game/data/TextFormat.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/scenefile/SceneFile.h"

#include <span>

namespace {

// A pattern may hold one %d or none; without one, printf ignores the number and all objects of the
// type share a file.
struct ObjectFile {
    enObjectType type;
    const char* pattern; // filled with the object's resource number
};

// Types may share a pattern, as PatrolEnemy and MovingEnemy do, so a path does not tell the type.
// A FixedEnemy with resource number 3 gives "game_object/fixed_enemy/fixed_enemy_3.csb".
constexpr ObjectFile kObjectFiles[] = {
    {enObjectType::StartPoint, "game_object/enemy_departure.csb"},
    {enObjectType::ClearPoint, "game_object/enemy_destination_normal.csb"},
    {enObjectType::Item, "game_object/item_%d.csb"},
    {enObjectType::FixedPortal, "game_object/portal/portal_src_%d.csb"},
    {enObjectType::JumpPoint, "game_object/jump_point/jump_point_%d.csb"},
    {enObjectType::PatrolEnemy, "game_object/moving_enemy_%d.csb"},
    {enObjectType::MovingEnemy, "game_object/moving_enemy_%d.csb"},
    {enObjectType::FixedEnemy, "game_object/fixed_enemy/fixed_enemy_%d.csb"},
    {enObjectType::WeaponEnemy, "game_object/character_%d.csb"},
    {enObjectType::Button, "game_object/button/button_%d.csb"},
    {enObjectType::LaserEnemy, "game_object/laser_enemy/laser_enemy_%d.csb"},
    {enObjectType::Wall, "game_object/wall/wall_%d.csb"},
    {enObjectType::NeutralObject, "game_object/neutral_object/neutral_object_%d.csb"},
    {enObjectType::DroppedItem, "game_object/dropped_item/dropped_item_%d.csb"},
    {enObjectType::EventDroppedItem, "game_object/dropped_item/dropped_item_%d.csb"},
    {enObjectType::Pylon, "game_object/pylon/pylon_%d.csb"},
    {enObjectType::Gate, "game_object/gate/gate_%d.csb"},
    {enObjectType::Reserved18, "game_object/portal/portal_%d.csb"},
    {enObjectType::Reserved19, "game_object/boss/boss_chaser.csb"}, // not shipped
    {enObjectType::Boss, "game_object/boss/boss_%d.csb"},
    {enObjectType::HolePortal, "game_object/hole/moving_portal_%d.csb"},
    {enObjectType::Center, "game_object/center/center_%d.csb"},
    {enObjectType::CenterCannon, "game_object/center/center_cannon_%d.csb"},
    {enObjectType::MovingHole, "game_object/hole/moving_hole_%d.csb"},
    {enObjectType::WeaponDrone, "game_object/player/weapon_drone_%d.csb"},
};

// The exit has the same number as its entrance: a portal shown by portal_src_2 ends at
// portal_dst_2.
constexpr ObjectFile kExitFiles[] = {
    {enObjectType::FixedPortal, "game_object/portal/portal_dst_%d.csb"},
    {enObjectType::JumpPoint, "game_object/jump_point/landing_point_%d.csb"},
};

constexpr ObjectFile kBulletFiles[] = {{enObjectType::WeaponEnemy, "game_object/bullet_%d.csb"}};

std::string pathIn(std::span<const ObjectFile> files, const InGameObjectInfo& object)
{
    // The first row of a type wins, so a second row for it in the same table would have no effect.
    for (const ObjectFile& file : files) {
        if (file.type == object.type)
            return formatText(file.pattern, object.resType);
    }
    return {};
}

std::string unnamedObjectPath(const InGameObjectInfo& object)
{
    const std::string path = formatText("game_object/unnamed/unnamed_%d.csb", object.unnamedIndex); // not shipped
    return engine::SceneFile::exists(path) ? path : "game_object/unnamed/unnamed_not_implemented.csb";
}

} // namespace

std::string UiUtil::getInGameObjectCsbPath(const std::shared_ptr<InGameObjectInfo>& object)
{
    // The object is dereferenced at once and must not be null. Unnamed has no row in the table and
    // has to be caught before the search.
    if (object->type == enObjectType::Unnamed)
        return unnamedObjectPath(*object);
    const std::string path = pathIn(kObjectFiles, *object);
    // A type without a row is reported here, and the empty path still goes back to the caller.
    engine::verify(!path.empty());
    return path;
}

std::string UiUtil::getInGameObjectSubCsbPath(const std::shared_ptr<InGameObjectInfo>& object)
{
    return pathIn(kExitFiles, *object);
}

std::string UiUtil::getInGameBulletCsbPath(const std::shared_ptr<InGameObjectInfo>& object)
{
    return pathIn(kBulletFiles, *object);
}
