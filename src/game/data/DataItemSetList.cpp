/*
 * Parses the text columns of each item set into slots and checks that the draws can rely on them.
 * Install turns the type name and the entry texts into typed data, set by set. Check runs
 * afterwards, because a set may refer to any other set and to the item table, so both tables must
 * be loaded by then. It stops at the first fault.
 */
#include "game/data/DataItemSetList.h"

#include "framework/util/StringHelpers.h"
#include "game/data/DataItemList.h"
#include "game/data/DataTableSupport.h"

#include <numeric>
#include <optional>

namespace {

using DrawType = DataItemSet::DrawType;

constexpr std::pair<const char*, DrawType> kDrawTypeNames[] = {
    {"ONE", DrawType::One},          {"ALL", DrawType::All},          {"SLOT_ONE", DrawType::SlotOne},
    {"SLOT_ALL", DrawType::SlotAll}, {"SLOT_SET", DrawType::SlotSet},
};

constexpr int kMaxSlots = 10;
constexpr int kFirstUncheckedSet = 999901;
constexpr int kLastUncheckedSet = 999905;

// "205" is one of item 205; "100[10:20]" is 10 to 20 of item 100.
std::optional<DataItemSet::InfoDataItemSet> parseEntry(const Util::String& text)
{
    // Splitting "100[10:20]" at the brackets gives "100" and "10:20"; a plain "205" stays one
    // piece and keeps the default amounts of 1.
    const auto pieces = text.Tokenize("[]");
    if (pieces.IsEmpty())
        return std::nullopt;
    if (pieces.Size() == 1)
        return {{pieces[0].AsInt()}};

    const auto bounds = pieces[1].Tokenize(":");
    // Equal bounds are accepted and mean a fixed amount, while "[20:10]" is refused since a draw
    // needs its lower end first.
    if (bounds.Size() < 2 || bounds[1].AsInt() < bounds[0].AsInt())
        return std::nullopt;
    return {{pieces[0].AsInt(), bounds[0].AsInt(), bounds[1].AsInt()}};
}

// Each of the find...Fault functions answers the message of the first rule that the set breaks, or the empty text.

std::string findItemSlotFault(int key, const DataItemSet& set)
{
    for (const auto& [slot, entries] : set.slotEntries) {
        // The rate can be read by slot number because findFault has already compared the two
        // counts.
        if (set.ItemSetRate[slot] < 1 || entries.empty())
            return formatA("WRONG ITEM SET XML KEY[%d]!! NOT EXIST SLOT OR RATE", key);
        for (const auto& entry : entries) {
            if (!ResourceManager::getInstance()->m_itemList->getData(entry.entryKey))
                return formatA("WRONG ITEM SET XML KEY[%d]!! NOT EXIST ITEM[%d]", key, entry.entryKey);
        }
    }
    return {};
}

std::string findSetSlotFault(int key, const DataItemSet& set, const DataItemSetList& sets)
{
    for (const auto& [slot, entries] : set.slotEntries) {
        if (set.ItemSetRate[slot] < 1 || entries.empty())
            return formatA("WRONG ITEM SET XML KEY[%d]!! NOTHING SLOT OR RATE", key);
        for (const auto& entry : entries) {
            const auto inner = sets.GetData(entry.entryKey);
            if (!inner)
                return formatA("WRONG ITEM SET XML KEY[%d]!! NOT EXIST ITEM SET[%d]", key, entry.entryKey);
            // An inner set must draw items itself. This limits nesting to one level, so a set that
            // names itself is refused and no draw can go round in circles.
            if (inner->itemSetType == DrawType::SlotSet || inner->itemSetType == DrawType::Invalid)
                return formatA("WRONG ITEM SET XML KEY[%d]!! WRONG ITEM SET TYPE[%d]", key, entry.entryKey);
        }
    }
    return {};
}

std::string findFault(int key, const DataItemSet& set, const DataItemSetList& sets)
{
    const Util::Array<int>& rates = set.ItemSetRate;
    if (std::ssize(set.slotEntries) > kMaxSlots)
        return formatA("WRONG ITEM SET COLUMN!! KEY[%d]", key);
    if (rates.Size() > kMaxSlots)
        return formatA("WRONG ITEM SET RATE COLUMN!! KEY[%d]", key);
    // Install numbers the slots from 0 without gaps, so equal counts give every slot its own rate.
    if (std::ssize(set.slotEntries) != rates.Size())
        return formatA("WRONG ITEM SET / RATE COLUMN!! KEY[%d]", key);

    switch (set.itemSetType) {
    case DrawType::One:
    case DrawType::All:
        // One roll is shared by all slots here, so the rates must add up to exactly 10000: 3000
        // and 7000 pass, 3000 and 6000 do not. With the full sum even the highest roll finds a
        // slot. The 0LL start keeps the addition from overflowing.
        if (!rates.IsEmpty() && std::accumulate(rates.begin(), rates.end(), 0LL) != DataItemSet::kFullRate)
            return formatA("WRONG ITEM SET XML KEY[%d]!! WRONG SLOT RATE SUM", key);
        return findItemSlotFault(key, set);
    // These slots roll independently, so their rates need no common sum.
    case DrawType::SlotOne:
    case DrawType::SlotAll: return findItemSlotFault(key, set);
    case DrawType::SlotSet: return findSetSlotFault(key, set, sets);
    case DrawType::Invalid: break;
    }
    return formatA("WRONG ITEM SET XML KEY[%d]!! WRONG TYPE[%d]", key, toInt(set.itemSetType));
}

} // namespace

DEFINE_PROPERTIES(DataItemSet)
{
    PROPERTY(GetItemNumber);
    PROPERTY(ItemSet);
    PROPERTY(ItemSetRate);
}

void DataItemSet::Install()
{
    // The names in the table are upper case, so "slot_one" matches only after this. A name that
    // matches none leaves the type Invalid, which findFault reports.
    GetItemNumber.ToUpper();
    for (const auto& [name, type] : kDrawTypeNames) {
        if (GetItemNumber == name)
            itemSetType = type;
    }

    for (int slot = 0; slot < ItemSet.Size(); ++slot) {
        // The slot is created before its text is read, so an empty column still counts and is
        // later reported as a slot without entries.
        Slot& entries = slotEntries[slot];
        for (const Util::String& text : ItemSet[slot].Tokenize(",")) {
            if (const auto entry = parseEntry(text))
                entries.push_back(*entry);
            else
                engine::assertionFailed("malformed item-set entry " + text.str());
        }
    }
}

void DataItemSet::setChecksum(std::ostringstream& text)
{
    DataTable::writeColumns(text, GetItemNumber, ItemSet, ItemSetRate);
}

DEFINE_DATA_LIST(DataItemSetList)

void DataItemSetList::Install()
{
    installEach([](int, const auto& set) { set->Install(); });
}

bool DataItemSetList::Check()
{
    for (const auto& [key, set] : List) {
        // Sets with keys from 999901 to 999905, both included, skip all the rules above.
        if (key >= kFirstUncheckedSet && key <= kLastUncheckedSet)
            continue;
        if (const std::string fault = findFault(key, *set, *this); !fault.empty()) {
            AssertData(fault);
            return false;
        }
    }
    // The base class check runs only once every set has passed.
    return DataListBase::Check();
}
