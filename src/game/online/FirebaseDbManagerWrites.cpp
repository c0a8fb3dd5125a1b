/*
 * Queues writes to the Firebase database and sends them one at a time. setValue and the
 * updateChildren overloads check that the first full query is done, then hand a FirebaseDbEntry to
 * enqueue. startNextWrite moves the front entry into _currentWrite and keeps the future of its
 * call; pollWrite later collects the answer and frees the slot through _isWriteIdle. The coupon
 * transaction and push go to the database directly, so they have no fixed order relative to queued
 * writes.
 */
#include "game/online/FirebaseDbManager.h"

#include "framework/util/StringHelpers.h"
#include "game/core/SceneMessage.h"
#include "game/online/Polling.h"
#include "game/record/CloudLog.h"
#include "game/record/FirebaseDbEntry.h"
#include "platform/cloud/Database.h"

namespace {

void dumpValue(const std::string& path, const firebase::Variant& value)
{
    debugDumpDatabaseWrite(formatA("%s (%s)", path.c_str(), value.AsString().string_value()));
}

void dumpWrite(int index, const FirebaseDbEntry& entry)
{
    if (entry.type == FirebaseDbEntry::Type::SET) {
        debugDumpDatabaseWrite(formatA("[index: %d] SET", index));
        dumpValue(entry.valuePath, entry.value);
        return;
    }
    debugDumpDatabaseWrite(formatA("[index: %d] UPDATE_CHILDREN", index));
    for (const auto& [path, value] : entry.children)
        dumpValue(path, value);
}

} // namespace

void FirebaseDbManager::setValue(std::string path, firebase::Variant value)
{
    if (!requireFullQuery("Set FAIL: need first full query. (path: %s)", path) || !resolvePath(path))
        return;

    auto entry = std::make_shared<FirebaseDbEntry>();
    entry->type = FirebaseDbEntry::Type::SET;
    entry->valuePath = std::move(path);
    entry->value = std::move(value);
    enqueue(std::move(entry));
}

void FirebaseDbManager::updateChildren(const std::map<std::string, firebase::Variant>& valuesByPath)
{
    if (valuesByPath.empty() ||
        !requireFullQuery("UpdateChildren FAIL: need first full query. (path: %s)", valuesByPath.begin()->first))
        return;

    auto entry = std::make_shared<FirebaseDbEntry>();
    entry->type = FirebaseDbEntry::Type::UPDATE_CHILDREN;
    // All or nothing: one path that fails to resolve drops the whole update, since enqueue is
    // reached only after the loop. Two given paths that resolve to the same key leave one child,
    // with the value of the later one in map order.
    for (const auto& [givenPath, value] : valuesByPath) {
        std::string path = givenPath;
        if (!resolvePath(path))
            return;
        entry->children[path] = value;
    }
    enqueue(std::move(entry));
}

// Queues a ready entry as it is. Its paths are not resolved and its type is not set here, so the
// caller must have seen to both. The entry must not be null; one without children is dropped
// without a log line.
void FirebaseDbManager::updateChildren(std::shared_ptr<FirebaseDbEntry> entry)
{
    if (!entry->children.empty() &&
        requireFullQuery("UpdateChildren FAIL: need first full query. (path: %s)", entry->children.begin()->first))
        enqueue(std::move(entry));
}

void FirebaseDbManager::enqueue(std::shared_ptr<FirebaseDbEntry> entry)
{
    _writeQueue.push_back(std::move(entry));
    // An idle manager starts the write now rather than in the next frame.
    update(0);
}

void FirebaseDbManager::startNextWrite()
{
    if (!_isWriteIdle || _writeQueue.empty())
        return;

    const int index = _writeIndex++;
    _isWriteIdle = false;
    _currentWrite = std::move(_writeQueue.front());
    _writeQueue.pop_front();
    // _currentWrite owns the entry from here on, so the reference stays valid after the pop.
    const FirebaseDbEntry& entry = *_currentWrite;
    if (hasDebugLog())
        dumpWrite(index, entry);

    _writeTimeout = kAnswerTimeout;
    _writeFuture = entry.type == FirebaseDbEntry::Type::SET
                       ? _database->GetReference(entry.valuePath).SetValue(entry.value)
                       : _database->GetReference(entry.childrenPath).UpdateChildren(entry.children);
}

void FirebaseDbManager::pollWrite()
{
    const auto answer = takeAnswer(_writeFuture);
    if (!answer)
        return;
    // takeAnswer has emptied _writeFuture, so an answer is handled once. The slot is freed on
    // failure too, which keeps one refused write from blocking those behind it.
    _isWriteIdle = true;
    _writeTimeout = 0;

    if (answer->error() == 0) {
        cloudLog(DebugLogType::Detail, "Database updated.");
        postMessage("firebase_set", true);
        return;
    }
    cloudLog(DebugLogType::Error, "ERROR: Could not update value. Error %d: %s", answer->error(),
             answer->error_message());
    postMessage("firebase_set", false);
    showNetworkAlarm(answer->error());
}

void FirebaseDbManager::decreaseCouponAmount(const std::string& code)
{
    const std::string path = "/server/coupon/" + code + "/remained_amount";
    if (!requireFullQuery("Set FAIL: need first full query. (path: %s)", path))
        return;

    // Others redeem the coupon too, and a count written after its erasure would leave a coupon that nobody can read.
    _database->GetReference(path).RunTransaction([](firebase::database::MutableData* count) {
        // With 3 left, 2 is written; with 0 the transaction aborts and the stored count stays.
        // Firebase may run this function again if the value changes meanwhile, so it works only
        // from the count it is given.
        const int64_t remaining = count->value().int64_value();
        if (remaining < 1)
            return firebase::database::kTransactionResultAbort;
        count->set_value(remaining - 1);
        return firebase::database::kTransactionResultSuccess;
    });
}

void FirebaseDbManager::push(std::string path)
{
    if (!requireFullQuery("Push FAIL: need first full query. (path: %s)", path) || !resolvePath(path))
        return;
    cloudLog(DebugLogType::Detail, "Push Path `%s`.", path.c_str());
    // PushChild makes the unique key on the client and writes no value by itself.
    const std::string key = _database->GetReference(path).PushChild().key_string();
    cloudLog(DebugLogType::Detail, "Push Result UNIQUE Key `%s`.", key.c_str());
}
