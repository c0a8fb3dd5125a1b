/*
 * Gives the player what a coupon, mail, event, bug reward or bonus holds and notes its code as
 * used. Coupons, mails and notices are looked up in m_serverDb by code, while events and bug
 * rewards get their items from the caller. All of them end in receive, which changes the player's
 * record and flushes it. Event, bug and bonus rewards consult their set of used codes first and
 * return false on a repeat.
 */
#include "game/record/CUserManager.h"

#include "game/data/RewardItemInfo.h"
#include "game/record/CloudGateway.h"
#include "game/record/ManagerHooks.h"
#include "platform/engine/base/Diagnostics.h"

namespace {

using Items = std::map<ItemIndex, int>;

// Null, and the application stops, when the code is not held.
template <class Record>
std::shared_ptr<Record> requireRecord(const std::map<std::string, std::shared_ptr<Record>>& records,
                                      const std::string& code)
{
    const auto found = records.find(code);
    if (found != records.end())
        return found->second;
    engine::stopApplication("the server record holds nothing under the code " + code);
    return nullptr;
}

// Gifts go straight into the record: no quest counts them as gained.
void receive(CUserManager& store, const Items& items, std::set<std::string>& usedCodes, const char* usedKey,
             const std::string& code)
{
    for (const auto& [index, amount] : items) {
        store.stack_item[index].amount += amount;
        store.stackDataToFlush("stack_item", index);
    }
    // The code is staged next to the items and one flush follows both, so the gift and the note of
    // its use leave together.
    usedCodes.insert(code);
    store.stackDataToFlush("common", usedKey);
    store.flushStackedDbEntry();
}

bool receiveOnce(CUserManager& store, const Items& items, std::set<std::string>& usedCodes, const char* usedKey,
                 const std::string& code)
{
    // A repeated code returns before anything is staged or flushed.
    if (usedCodes.contains(code))
        return false;
    receive(store, items, usedCodes, usedKey, code);
    return true;
}

} // namespace

void CUserManager::setCouponData(const std::string& code)
{
    const auto coupon = requireRecord(m_serverDb.coupons, code);
    if (!coupon)
        return;

    receive(*this, coupon->item_set, common.used_coupon, "used_coupon", code);
    // Only a count of 1 or more is lowered, here and in the cloud alike: 1 becomes 0, and 0 stays
    // 0.
    if (coupon->remained_amount >= 1) {
        --coupon->remained_amount;
        m_cloud->decreaseCouponAmount(code);
    }
}

bool CUserManager::setMailboxData(const std::string& code)
{
    const auto mail = requireRecord(m_serverDb.mailboxes, code);
    // An unknown code stops the application in requireRecord, but a mail for another user is
    // merely refused.
    if (!mail || !mail->isAddressedTo(common.uid))
        return false;
    receive(*this, mail->item_set, common.used_mailbox, "used_mailbox", code);
    return true;
}

void CUserManager::setNoticeData(const std::string& code)
{
    // A notice carries no items, so the empty set leaves only its code to be recorded.
    if (requireRecord(m_serverDb.notices, code))
        receive(*this, {}, common.used_notice, "used_notice", code);
}

bool CUserManager::setBonusEquipmentData(const std::string& code, const RewardItemInfo& reward)
{
    // The used codes are tested first, so a repeat never reaches the grant. The code is recorded
    // only after the grant succeeds, which leaves a refused bonus open to another try.
    if (common.used_bonus.contains(code) || !managerHooks().grantEquipment(reward.itemIndex, reward.rank))
        return false;
    receive(*this, {}, common.used_bonus, "used_bonus", code);
    return true;
}

bool CUserManager::setEventData(const std::string& key, const Items& items)
{
    return receiveOnce(*this, items, common.used_event_date, "used_event_date", key);
}

bool CUserManager::setBugRewardData(const std::string& key, const Items& items)
{
    return receiveOnce(*this, items, common.received_reward, "received_reward", key);
}
