#include "service/database/OutsideQuota.h"

#include "service/store/Store.h"

namespace service {

std::optional<std::string> OutsideQuota::admit(Store& store, const std::string& uid,
                                               std::span<const Change> changes) const
{
    const std::string record = "/users/" + uid;
    int64_t added = 0;
    for (const Change& change : changes) {
        if (isWithin(change.path, record))
            continue;
        for (const Change::Leaf& leaf : change.leaves)
            added += static_cast<int64_t>(storedBytes(leaf));
        added -= static_cast<int64_t>(store.tree().bytesWithin(change.path));
    }
    if (added == 0)
        return std::nullopt;
    const int64_t before = store.bytesOutsideRecord(uid);
    const int64_t after = std::max<int64_t>(0, before + added);
    if (added > 0 && after > static_cast<int64_t>(_bytes))
        return uid + " would hold " + std::to_string(after) + " bytes outside its own record, past its quota of " +
               std::to_string(_bytes) + " bytes there";
    store.keepBytesOutsideRecord(uid, after);
    return std::nullopt;
}

} // namespace service
