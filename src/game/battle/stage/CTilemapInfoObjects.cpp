// CTilemapInfo: the layer "object".
#include "game/battle/stage/CTilemapInfo.h"

#include "game/battle/stage/MapObject.h"
#include "platform/engine/tilemap/TileMap.h"

using engine::Vec2;
using Kind = enObjectType;

namespace {

// One "type" text of the map and the kind it stands for.
struct KindName {
    std::string_view name;
    Kind kind;
};

// The texts are matched exactly and must agree with those in the map files. Kinds made in code,
// such as HolePortal and EventDroppedItem, have no entry.
constexpr KindName kKindNames[] = {
    {"player", Kind::Player},
    {"start_point", Kind::StartPoint},
    {"clear_point", Kind::ClearPoint},
    {"item", Kind::Item},
    {"fixed_portal", Kind::FixedPortal},
    {"jump_point", Kind::JumpPoint},
    {"patrol_enemy", Kind::PatrolEnemy},
    {"moving_enemy", Kind::MovingEnemy},
    {"fixed_enemy", Kind::FixedEnemy},
    {"", Kind::Unnamed},
    {"weapon_enemy", Kind::WeaponEnemy},
    {"button", Kind::Button},
    {"laser_enemy", Kind::LaserEnemy},
    {"wall", Kind::Wall},
    {"neutral_object", Kind::NeutralObject},
    {"dropped_item", Kind::DroppedItem},
    {"p", Kind::Pylon},
    {"gate", Kind::Gate},
    {"center", Kind::Center},
    {"center_cannon", Kind::CenterCannon},
    {"moving_hole", Kind::MovingHole},
};

// Added to the position of an unnamed object before its points are laid out, so a polyline or
// polygon shifts along with it.
constexpr Vec2 kUnnamedOffset{64, 192};

// Dropped items are made in advance and wait far off the map.
struct DropPool {
    // Every item of a pool gets the same kind and resType; size is how many are made.
    Kind kind;
    int resType;
    int size;
};
constexpr DropPool kDropPool{Kind::DroppedItem, 0, 6};
constexpr DropPool kEventDropPool{Kind::EventDroppedItem, 1, 8};
constexpr Vec2 kParkingPlace{-10000, -10000};

// A text that isn't in the table gives Kind::None, and the object is still read on with that kind.
Kind kindNamed(const std::string& name)
{
    for (const KindName& entry : kKindNames)
        if (entry.name == name)
            return entry.kind;
    return Kind::None;
}

// Optional properties: one that is missing leaves the default of the record. The move type must be
// set before this call, since rotation is read only for fixed objects.
void readProperties(const MapObject& source, InGameObjectInfo& object)
{
    source.read("res_type", object.resType);
    source.read("btn_key", object.btnKey);
    source.read("trigger", object.trigger);
    source.read("visible", object.visible);
    source.read("width", object.width);
    source.read("height", object.height);
    if (object.moveType == MoveType::Fixed)
        source.read("rotation", object.rotation);
}

// False for a moving object that lacks the path it needs.
bool readPlace(const MapObject& source, InGameObjectInfo& object, TmxInfo& stage)
{
    const Kind kind = object.type;
    const Vec2 position = source.position() + (kind == Kind::Unnamed ? kUnnamedOffset : Vec2{});
    // The order of the cases matters: an outline wins over everything else, so a wall or a centre
    // drawn with one gets points and sets neither wallRect nor the stage's centre.
    if (source.has(MapObject::kPolyline)) {
        object.points = source.points(MapObject::kPolyline, position);
    } else if (source.has(MapObject::kPolygon)) {
        object.points = source.points(MapObject::kPolygon, position);
        // Repeats the first corner to close the loop: a polygon of four corners becomes five
        // points.
        if (!object.points.empty())
            object.points.push_back(object.points.front());
    } else if (kind == Kind::Wall) {
        // Uses the width and height that readProperties has already stored. Such a wall has no
        // points, so its pointCount ends as 0.
        object.wallRect = {position, {object.width, object.height}};
    } else if (object.moveType == MoveType::Moving && kind != Kind::Player && kind != Kind::MovingHole) {
        return false;
    } else {
        object.points = {position};
        // The quadrants of the patterns are measured from this centre, so the object layer has to
        // be read before them.
        if (kind == Kind::Center || kind == Kind::CenterCannon)
            stage.center = position;
    }
    return true;
}

// Appends the way back without repeating the turning point: A, B, C becomes A, B, C, B, A. With
// fewer than two points nothing is added. The type changes as well, so the object is filed in the
// stage map as a moving enemy and no longer as a patrol.
void turnPatrolIntoRoundTrip(InGameObjectInfo& object)
{
    for (int i = static_cast<int>(object.points.size()) - 2; i >= 0; --i)
        object.points.push_back(object.points[i]);
    object.type = Kind::MovingEnemy;
}

// All seven values are expected on the map object; one that is missing logs an assertion line and
// reads as zero.
std::shared_ptr<CenterObjectInfo> readCannon(const MapObject& source)
{
    auto cannon = std::make_shared<CenterObjectInfo>();
    cannon->bulletType = source.required("bullet_type").asInt();
    cannon->fireType = source.required("fire_type").asInt();
    cannon->bulletCapacity = source.required("bullet_capacity").asInt();
    cannon->bulletPerFire = source.required("bullet_per_fire").asInt();
    cannon->bulletSpeed = source.required("bullet_speed").asFloat();
    cannon->firePeriod = source.required("fire_period").asFloat();
    cannon->rotationPerFire = source.required("rotation_per_fire").asFloat();
    return cannon;
}

// Empty for an object that cannot be placed.
std::shared_ptr<InGameObjectInfo> readObject(const MapObject& source, TmxInfo& stage)
{
    auto object = std::make_shared<InGameObjectInfo>();
    object->type = kindNamed(source.required("type").asString());
    // Comes before the two reading steps, as both decide by the move type.
    object->moveType = CTilemapInfo::getMoveType(object->type);
    readProperties(source, *object);
    if (!readPlace(source, *object, stage))
        return nullptr;
    if (object->type == Kind::PatrolEnemy)
        turnPatrolIntoRoundTrip(*object);
    if (object->type == Kind::CenterCannon)
        object->centerObjectInfo = readCannon(source);
    // Counted last, because closing a polygon and the round trip of a patrol both add points.
    object->pointCount = static_cast<int>(object->points.size());
    return object;
}

// Builds a second record for a moving hole, with a type of its own. The type is set after the
// copy, so the hole's type can't overwrite it.
std::shared_ptr<InGameObjectInfo> portalOf(const InGameObjectInfo& hole)
{
    auto portal = std::make_shared<InGameObjectInfo>();
    hole.copyTo(portal);
    portal->type = Kind::HolePortal;
    return portal;
}

} // namespace

MoveType CTilemapInfo::getMoveType(enObjectType type)
{
    switch (type) {
    case Kind::Player:
    case Kind::PatrolEnemy:
    case Kind::MovingEnemy:
    case Kind::DroppedItem:
    case Kind::EliteEnemy:
    case Kind::HolePortal:
    case Kind::MovingHole:
    case Kind::WeaponDrone:
    case Kind::EventDroppedItem: return MoveType::Moving;
    default: break;
    }
    // Relies on the order of the enumerators: whatever lies after Player and up to Gate counts as
    // fixed unless the switch has already taken it. A new moving kind placed in that range needs
    // its own case above.
    const bool fixed =
        (type > Kind::Player && type <= Kind::Gate) || type == Kind::Center || type == Kind::CenterCannon;
    // Any other kind logs an assertion line and is then treated as fixed.
    if (!fixed)
        engine::assertionFailed("not a kind of map object");
    return MoveType::Fixed;
}

bool CTilemapInfo::parseObjectLayer()
{
    const auto* group = m_tmxInfo->map->findObjectGroup("object");
    // A map without this layer is reported but doesn't end the loading; the stage then simply has
    // no objects from the map.
    if (!engine::verify(group))
        return true;

    for (const engine::ValueMap& properties : group->objects) {
        const MapObject source(properties);
        // An object without a type is skipped, while a moving one without its path ends the
        // loading.
        if (!engine::verify(source.has("type")))
            continue;
        const auto object = readObject(source, *m_tmxInfo);
        if (!object) {
            engine::stopApplication("a moving map object has no path");
            return false;
        }
        insertToStageMap(object);
        if (object->type == Kind::MovingHole)
            insertToStageMap(portalOf(*object));
    }
    return true;
}

// These records don't pass through readObject, so the type, the single point and its count are set
// by hand. An ordinary game gets 6 items with resType 0; the master tower event adds 8 with
// resType 1, which makes 14.
void CTilemapInfo::addDroppedItemPools(GameRule eventRule)
{
    const auto add = [this](const DropPool& pool) {
        for (int i = 0; i < pool.size; ++i) {
            auto item = std::make_shared<InGameObjectInfo>();
            item->type = pool.kind;
            item->resType = pool.resType;
            item->points = {kParkingPlace};
            item->pointCount = 1;
            insertToStageMap(item);
        }
    };
    add(kDropPool);
    if (eventRule == GameRule::EventMasterTower)
        add(kEventDropPool);
}
