/*
 * Loads the attendance rewards, checks them and indexes them by day. The list's Install runs each
 * record's own check before filing it in rewardsByDay, which both getters read, so they are useful
 * only after Install.
 */
#include "game/data/DataAttendanceRewardList.h"

#include "game/data/DataTableSupport.h"

#include <algorithm>

DEFINE_PROPERTIES(DataAttendanceReward)
{
    PROPERTY(itemIndex);
    PROPERTY(itemCount);
}

void DataAttendanceReward::Install()
{
    // Only scrolls and these five items are accepted as rewards; a new kind of reward must be
    // added here.
    constexpr ItemIndex kCurrencies[] = {ItemId::Gold, ItemId::Gem, ItemId::Ticket, ItemId::GreatBoxKey,
                                         ItemId::EpicBoxKey};
    if (!ItemId::isScroll(itemIndex) && std::ranges::count(kCurrencies, itemIndex) == 0)
        engine::assertionFailed("item " + std::to_string(itemIndex) + " cannot be an attendance reward");
}

void DataAttendanceReward::setChecksum(std::ostringstream& text)
{
    DataTable::writeColumns(text, itemIndex, itemCount);
}

DEFINE_DATA_LIST(DataAttendanceRewardList)

void DataAttendanceRewardList::Install()
{
    constexpr int kDaysPerCycle = 30;
    engine::verify(List.Size() == kDaysPerCycle);

    installEach([this](int day, const auto& reward) {
        reward->Install();
        rewardsByDay.emplace(day, reward);
    });
}

std::shared_ptr<DataAttendanceReward> DataAttendanceRewardList::getData(int day) const
{
    return DataTable::lookUp(rewardsByDay, day);
}

int DataAttendanceRewardList::getDayPeriod() const
{
    // With the full table this is 30, for days 0 to 29.
    return static_cast<int>(rewardsByDay.size());
}
