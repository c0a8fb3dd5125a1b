/*
 * Holds one flag for each pair of ids: none until they meet, false while a rematch is left, true
 * once it is spent.
 */
#include "service/relay/Meetings.h"

namespace service {

namespace {

std::string pairOf(const std::string& uid, const std::string& other)
{
    // Either order gives one key, and the line break keeps "a" with "bc" apart from "ab" with "c".
    return uid < other ? uid + '\n' + other : other + '\n' + uid;
}

} // namespace

void Meetings::meet(const std::string& uid, const std::string& other)
{
    if (uid.empty() || other.empty() || uid == other || _pairs.size() >= _capacity)
        return;
    // An entry already there keeps its flag, so meeting again restores no rematch.
    _pairs.try_emplace(pairOf(uid, other), false);
}

bool Meetings::mayMeetAgain(const std::string& uid, const std::string& other) const
{
    if (other.empty())
        return false;
    const auto pair = _pairs.find(pairOf(uid, other));
    return pair != _pairs.end() && !pair->second;
}

bool Meetings::meetAgain(const std::string& uid, const std::string& other)
{
    if (other.empty())
        return false;
    const auto pair = _pairs.find(pairOf(uid, other));
    // The relay counts an entry refused here as a new meeting.
    if (pair == _pairs.end() || pair->second)
        return false;
    pair->second = true;
    return true;
}

} // namespace service
