/*
 * Turns a record's key into the boss object made for it, by trying every class of the roster.
 */
#include "game/battle/bosses/BossRoster.h"

#include "game/data/InGameObjectInfo.h"

namespace {

template <class... Bosses>
std::shared_ptr<BossUnitBase> createOneOf(const std::shared_ptr<InGameObjectInfo>& record, CsbPlayer* csb,
                                          EnemyKit* kit)
{
    // The fold tests each kKey in turn; no two are equal, so 1007 makes only a Boss7 and 1025
    // leaves the pointer empty.
    std::shared_ptr<BossUnitBase> boss;
    ((record->key == Bosses::kKey ? boss = Bosses::createObject(record, csb, kit) : boss), ...);
    return boss;
}

} // namespace

std::shared_ptr<BossUnitBase> BossUnitBase::createBoss(std::shared_ptr<InGameObjectInfo> record, CsbPlayer* csb,
                                                       EnemyKit* kit)
{
    return createOneOf<Boss1, Boss2, Boss3, Boss4, Boss5, Boss6, Boss7, Boss8, Boss9, Boss10, Boss11, Boss12, Boss13,
                       Boss14, Boss15, Boss16, Boss17, Boss18, Boss19, Boss20, Boss21, Boss22, Boss23, Boss24>(
        record, csb, kit);
}
