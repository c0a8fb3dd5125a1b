/*
 * Fills m_serverDb with the server's common data, coupons, mails and notices. The three record
 * folders share readRecords, which empties the map and rebuilds it through the readFields overload
 * for the record type. A malformed record throws MalformedRecord inside readOrStop, whose result
 * tells the loaders whether to go on. Common data is merged field by field instead, and its
 * arrival, even when there is none, sets commonLoaded.
 */
#include "game/record/CUserManager.h"

#include "framework/util/UsefulFunction.h"
#include "game/core/DebugLog.h"
#include "game/core/SceneMessage.h"
#include "game/record/ServerReading.h"
#include "platform/cloud/DataSnapshot.h"

#include <cstdlib>

using firebase::Variant;
using namespace ServerReading;

namespace {

// Recent codes are read for these languages only; others on the server are skipped.
constexpr const char* kServerLanguages[] = {"ko", "en"};

template <class Field>
void readRequired(RecordReader& read, const std::string& key, Field& field)
{
    if (!read.has(key))
        throw MalformedRecord(key + " is missing");
    read(key, field);
}

// Pairs of an item and its amount. An item that is named twice keeps its first amount.
void readItemSet(RecordReader& read, std::map<ItemIndex, int>& items)
{
    std::string text;
    readRequired(read, "item_set", text);
    // The text "3 10 5 1" means 10 of item 3 and 1 of item 5.
    const auto pieces = splitAtSpaces(text);
    // The empty text needs its own test, because zero pieces would count as an even number.
    if (text.empty() || pieces.size() % 2 != 0)
        throw MalformedRecord("item_set does not consist of pairs");
    // With "3 10 3 4" item 3 keeps 10, since try_emplace doesn't overwrite.
    for (size_t i = 0; i < pieces.size(); i += 2)
        items.try_emplace(std::atoi(pieces[i].c_str()), std::atoi(pieces[i + 1].c_str()));
}

// Only the items are required of a coupon; the other three fields are read without a check for
// their presence.
void readFields(RecordReader& read, CouponDb& coupon)
{
    readItemSet(read, coupon.item_set);
    read("user_list", coupon.user_list);
    read("time_limit", coupon.time_limit);
    read("remained_amount", coupon.remained_amount);
}

// All seven fields are required, so a mail that lacks one makes the reading of its folder fail.
void readFields(RecordReader& read, MailboxDb& mail)
{
    readRequired(read, "title", mail.title);
    readRequired(read, "desc", mail.desc);
    readItemSet(read, mail.item_set);
    readRequired(read, "user_list", mail.user_list);
    readRequired(read, "send_date", mail.send_date);
    readRequired(read, "expire_date", mail.expire_date);
    readRequired(read, "visible", mail.visible);
}

// A notice has a type but neither items nor a list of users. Every field is required.
void readFields(RecordReader& read, NoticeDb& notice)
{
    readRequired(read, "type", notice.type);
    readRequired(read, "title", notice.title);
    readRequired(read, "desc", notice.desc);
    readRequired(read, "send_date", notice.send_date);
    readRequired(read, "expire_date", notice.expire_date);
    readRequired(read, "visible", notice.visible);
}

// Replaces the records by those of a folder. False when there are none to read, or they are malformed.
template <class Record>
bool readRecords(const char* reader, const std::string& path, const Variant& folder,
                 std::map<std::string, std::shared_ptr<Record>>& records)
{
    // Clearing comes before all checks, so a folder that is absent leaves an empty map and no
    // outdated records. Code that still holds a shared pointer to a record keeps that record
    // alive.
    records.clear();
    logSnapshotType(reader, folder);
    return folder.is_map() && readOrStop(path, [&] {
               std::string dump;
               for (const auto& [code, fields] : folder.map()) {
                   logChild(path, code.text(), fields, dump);
                   auto record = std::make_shared<Record>();
                   RecordReader read(fields, RecordReader::kSectionKey, dump);
                   // The overload follows from the record type; a new kind of record needs a
                   // readFields of its own.
                   readFields(read, *record);
                   // Added only after all its fields were read, so a record that throws halfway
                   // never enters the map.
                   records.emplace(code.text(), std::move(record));
               }
               debugDumpRecord(dump);
           });
}

void readRecentCodes(const std::string& key, const Variant& node, std::map<std::string, std::string>& codes,
                     std::string& dump)
{
    if (requireMap(key, node).empty())
        throw MalformedRecord(key + " is empty");

    dump += "  " + key + ":";
    RecordReader read(node, RecordReader::kInlineKey, dump);
    // A language missing from the node keeps the code it had.
    for (const char* language : kServerLanguages) {
        if (read.has(language))
            read(language, codes[language]);
    }
    dump += "\n";
}

void readCommon(const Variant& node, ServerDb& server)
{
    std::string dump = "[/server/common/]\n";
    RecordReader read(node, RecordReader::kSectionKey, dump);
    // Walks the children that exist, so an absent field keeps its value. Unknown names are only
    // logged.
    for (const auto& [name, value] : requireMap("common", node)) {
        const std::string& key = name.text();
        logChild("/server/common", key, value, dump);
        if (key == "version") {
            read(key, server.version);
        } else if (key == "recent_mailbox") {
            readRecentCodes(key, value, server.recentMailbox, dump);
        } else if (key == "recent_notice") {
            readRecentCodes(key, value, server.recentNotice, dump);
        } else if (key == "event_list") {
            // Emptied first so that events the server no longer lists don't remain.
            server.eventNames.clear();
            read(key, server.eventNames);
        }
    }
    debugDumpRecord(dump + "\n");
}

} // namespace

void CUserManager::loadServerCommonDataFromServerDb(const Snapshot* snapshot)
{
    logSnapshotType("loadServerCommonDataFromServerDb", snapshot->value());
    // Absent common data counts as loaded too. After a failed reading the flag is not set here.
    if (!snapshot->exists() || readOrStop("/server/common", [&] { readCommon(snapshot->value(), m_serverDb); }))
        m_serverDb.commonLoaded = true;
}

void CUserManager::loadCouponDataFromServerDb(const Snapshot* snapshot)
{
    readRecords("loadCouponDataFromServerDb", "/server/coupon", snapshot->value(), m_serverDb.coupons);
    // readRecords returns false both for an absent folder and for a value of the wrong type.
    // Having no coupons is normal, so only a value that exists without being a map stops the
    // application.
    if (snapshot->exists() && !snapshot->value().is_map())
        engine::stopApplication("/server/coupon is not a map");
}

void CUserManager::loadMailboxDataFromServerDb(const Snapshot* snapshot)
{
    // False also covers a language without mails; the list is then empty and no message is posted.
    if (!readRecords("loadMailboxDataFromServerDb", "/server/mailbox/" + common.language, snapshot->value(),
                     m_serverDb.mailboxes))
        return;

    const auto now = static_cast<int>(__UsefulFunction::getCurrentTime());
    // All mails are measured against one moment, and the mark is set only at loading. A mail whose
    // expire_date equals now has not expired yet.
    for (const auto& [code, mail] : m_serverDb.mailboxes)
        mail->expired = mail->expire_date < now;
    // Posted last, when the expired marks are already in place for whoever handles the message.
    postMessage("update_mailbox_new_mark");
}

void CUserManager::loadNoticeDataFromServerDb(const Snapshot* snapshot)
{
    readRecords("loadNoticeDataFromServerDb", "/server/notice/" + common.language, snapshot->value(),
                m_serverDb.notices);
}
