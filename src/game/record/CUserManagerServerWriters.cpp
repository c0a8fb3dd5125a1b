/*
 * Writes and erases the coupons, mails and notices on the server. Every record goes through
 * writeServerRecord, which checks the code, stages the fields and flushes them below the folder
 * and code. When a visible notice, or a visible mail meant for everyone, was written,
 * advanceRecentCode also updates the newest code of the language under /server/common. Input that
 * can't be stored is reported through refuseWrite and nothing is sent.
 */
#include "game/record/CUserManager.h"

#include "framework/util/UsefulFunction.h"
#include "game/core/SceneMessage.h"
#include "game/record/CloudLog.h"
#include "platform/protocol/Variant.h"

#include <cstdlib>
#include <optional>
#include <vector>

using firebase::Variant;

namespace {

using Fields = std::map<std::string, Variant>;

constexpr const char* kCouponFolder = "/server/coupon/";
constexpr size_t kLanguageCodeLength = 2;

// The slash at the end is needed, because writeServerRecord appends the code directly.
std::string mailFolder(const std::string& language)
{
    return "/server/mailbox/" + language + "/";
}

std::string noticeFolder(const std::string& language)
{
    return "/server/notice/" + language + "/";
}

// The tools wait for the outcome of their write, so one that is never sent reports itself as failed.
void refuseWrite(const char* what, const std::string& text)
{
    cloudLog(DebugLogType::Error, "ERROR: Could not update value. Invalid %s: \"%s\"", what, text.c_str());
    postMessage("firebase_set", false);
}

// An operator may type any separators, but every client reads the text at single spaces and stops on an odd piece.
// Refuses the write when the numbers are not pairs.
std::optional<std::string> storableItemSet(const std::string& typed)
{
    std::vector<int> numbers;
    __UsefulFunction::extractNumbersFromString(typed, numbers);
    // Typed as "3, 10; 5, 1" the set is stored as "3 10 5 1", while "3, 10, 5" is refused. The
    // empty case is tested apart, since zero is even.
    if (numbers.empty() || numbers.size() % 2 != 0) {
        refuseWrite("item_set", typed);
        return std::nullopt;
    }

    std::string text;
    for (const int number : numbers)
        text += (text.empty() ? "" : " ") + std::to_string(number);
    return text;
}

// Null removes a field in Firebase, and a record disappears once its last field is gone. The keys
// must therefore name every field that was written: a leftover would be read as an incomplete
// record.
Fields nulls(std::initializer_list<const char*> keys)
{
    Fields fields;
    for (const char* key : keys)
        fields[key] = Variant::Null();
    return fields;
}

// A mail's or notice's code is its language and the time at which it was made.
int timeOfCode(const std::string& code)
{
    // "ko500" gives 500; a code of two characters or fewer gives 0 and so counts as the oldest.
    return code.size() > kLanguageCodeLength ? std::atoi(code.c_str() + kLanguageCodeLength) : 0;
}

} // namespace

bool CUserManager::writeServerRecord(const std::string& folder, const std::string& code, const Fields& fields)
{
    // Such a code would put the fields at another depth, where they would stop every reader of the folder.
    if (code.empty() || code.find('/') != std::string::npos) {
        refuseWrite("code", code);
        return false;
    }
    for (const auto& [key, value] : fields)
        m_serverBatch.stage(key, value);
    // The code goes into the folder, which leaves plain field names as the keys of the batch.
    return m_serverBatch.flush(folder + code + "/", *m_cloud);
}

void CUserManager::advanceRecentCode(const char* key, const std::map<std::string, std::string>& held,
                                     const std::string& code)
{
    const auto recent = held.find(common.language);
    // The recent code only moves forward. With "ko500" held, rewriting "ko400" or "ko500" itself
    // changes nothing, so editing an old record doesn't present it as new. A language without a
    // held code takes any.
    if (recent != held.end() && timeOfCode(recent->second) >= timeOfCode(code))
        return;
    // Needs a flush of its own, as it belongs to another folder than the record written before it.
    m_serverBatch.stage(common.language, code);
    m_serverBatch.flush(std::string("/server/common/") + key + "/", *m_cloud);
}

void CUserManager::flushServerCouponDb(const std::string& code, const std::string& itemSet, int remainedAmount,
                                       int timeLimit, const std::string& userList)
{
    // No else is needed: storableItemSet has already reported the refusal.
    if (const auto items = storableItemSet(itemSet))
        writeServerRecord(kCouponFolder, code,
                          {{"item_set", *items},
                           {"remained_amount", remainedAmount},
                           {"time_limit", timeLimit},
                           {"user_list", userList}});
}

void CUserManager::flushServerMailboxDb(const std::string& code, const std::string& title, const std::string& desc,
                                        const std::string& itemSet, int sendDate, int expireDate,
                                        const std::string& userList, bool visible)
{
    const auto items = storableItemSet(itemSet);
    // Leaves before anything is staged, so a refused item set leaves nothing behind in the batch.
    if (!items)
        return;
    const Fields fields{{"item_set", *items},    {"user_list", userList},     {"title", title},    {"desc", desc},
                        {"send_date", sendDate}, {"expire_date", expireDate}, {"visible", visible}};
    // The write stands first in the condition, so the recent code is not advanced to a mail whose
    // write returned false. Hidden mails and those for listed users don't count as recent, because
    // that code is shared by everyone using the language.
    if (writeServerRecord(mailFolder(common.language), code, fields) && visible && userList.empty())
        advanceRecentCode("recent_mailbox", m_serverDb.recentMailbox, code);
}

void CUserManager::flushServerNoticeDb(const std::string& code, const std::string& title, const std::string& desc,
                                       int type, int sendDate, int expireDate, bool visible)
{
    const Fields fields{
        {"type", type},      {"title", title}, {"desc", desc}, {"send_date", sendDate}, {"expire_date", expireDate},
        {"visible", visible}};
    // Notices have no user list, so being visible is enough.
    if (writeServerRecord(noticeFolder(common.language), code, fields) && visible)
        advanceRecentCode("recent_notice", m_serverDb.recentNotice, code);
}

// The keys match the four that flushServerCouponDb writes; a field added there has to be added
// here.
void CUserManager::flushServerCouponDbForErase(const std::string& code)
{
    writeServerRecord(kCouponFolder, code, nulls({"item_set", "remained_amount", "time_limit", "user_list"}));
}

// Erases within the current language only and leaves the recent code as it is.
void CUserManager::flushServerMailboxDbForErase(const std::string& code)
{
    writeServerRecord(mailFolder(common.language), code,
                      nulls({"item_set", "user_list", "title", "desc", "send_date", "expire_date", "visible"}));
}

// Names the six fields of flushServerNoticeDb. As with mails, the recent code is not moved back.
void CUserManager::flushServerNoticeDbForErase(const std::string& code)
{
    writeServerRecord(noticeFolder(common.language), code,
                      nulls({"type", "title", "desc", "send_date", "expire_date", "visible"}));
}
