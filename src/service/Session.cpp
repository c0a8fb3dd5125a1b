#include "service/Session.h"

#include "platform/protocol/Errors.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Wire.h"

#include <cstdio>
#include <map>

#ifdef __GLIBC__
#include <malloc.h>
#include <unistd.h>
#endif

namespace service {

using namespace protocol;

namespace {

// What one link of an account on so many links may hold and still go on while the account is past its share.
size_t evenPartAmong(size_t share, size_t links)
{
    return share / std::max<size_t>(links, 1);
}

// Takes what the value holds out of what is left of both, values and bytes of keys and texts, and answers whether it
// held more than either: it looks no further once it has.
bool spends(const firebase::Variant& value, size_t& values, size_t& bytes)
{
    const auto take = [](size_t& left, size_t amount) {
        const bool isPast = amount > left;
        left -= std::min(left, amount);
        return isPast;
    };
    if (value.is_map()) {
        for (const auto& [key, child] : value.map()) {
            if ((key.is_string() && take(bytes, key.text().size())) || spends(child, values, bytes))
                return true;
        }
        return false;
    }
    if (value.is_vector()) {
        for (const firebase::Variant& element : value.vector()) {
            if (spends(element, values, bytes))
                return true;
        }
        return false;
    }
    if (take(values, 1))
        return true;
    return (value.is_string() && take(bytes, value.text().size())) ||
           (value.is_blob() && take(bytes, value.blob_size()));
}

uint64_t nextSerial()
{
    static std::atomic<uint64_t> last = 0;
    return ++last;
}

} // namespace

AnswerEncoder::AnswerEncoder()
    : _thread([this] {
          for (;;) {
              Task task;
              {
                  std::unique_lock lock(_mutex);
                  const auto isWoken = [this] { return _isStopping || !_turns.empty(); };
                  for (;;) {
                      if (Clock::now() >= _nextLook) {
                          lock.unlock();
                          lookAtFreeMemory();
                          lock.lock();
                      }
                      if (isWoken())
                          break;
                      // What the tasks encoded, and what they were encoded from, is freed by now: once no task has
                      // come for a while, the pools that it was freed into are given back (see
                      // kQuietBeforeMemoryGiveBack).
                      const Clock::time_point quietEnd = _lastTaskEnded + kQuietBeforeMemoryGiveBack;
                      if (_hasFreedSinceGiveBack && Clock::now() >= quietEnd) {
                          _hasFreedSinceGiveBack = false;
                          lock.unlock();
                          giveBackFreeMemory();
                          lock.lock();
                          continue;
                      }
                      _wakeUp.wait_until(lock, _hasFreedSinceGiveBack ? std::min(quietEnd, _nextLook) : _nextLook,
                                         isWoken);
                  }
                  if (_turns.empty())
                      return;
                  task = takeNext();
                  _hasFreedSinceGiveBack = true;
              }
              task();
              _lastTaskEnded = Clock::now();
          }
      })
{
}

void AnswerEncoder::giveBackFreeMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

namespace {

#ifdef __GLIBC__
// What the process holds in memory and the allocator does not hand out: its free pages in the pools, which grow with
// whatever was freed into them, beside the program's own pages, stacks and the like, which stay about as they are.
size_t residentNotHandedOut()
{
    size_t pages = 0;
    size_t resident = 0;
    if (FILE* file = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(file, "%zu %zu", &pages, &resident) != 2)
            resident = 0;
        std::fclose(file);
    }
    const struct mallinfo2 pools = mallinfo2();
    const size_t handedOut = pools.uordblks + pools.hblkhd;
    const size_t bytes = resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return bytes > handedOut ? bytes - handedOut : 0;
}
#endif

} // namespace

void AnswerEncoder::lookAtFreeMemory()
{
    _nextLook = Clock::now() + kFreeMemoryLookInterval;
#ifdef __GLIBC__
    // The pools keep what any thread frees into them, the decoded requests that the store has made among it, which
    // the wholes counted while they were held: kept, it would come on top of what the wholes hold next.
    const size_t kept = residentNotHandedOut();
    if (kept <= _freeKeptSince + kMaxFreeMemoryKept) {
        _freeKeptSince = std::min(_freeKeptSince, kept);
        return;
    }
    giveBackFreeMemory();
    _freeKeptSince = residentNotHandedOut();
#endif
}

AnswerEncoder::Task AnswerEncoder::takeNext()
{
    // Each level takes the first in its turns, and puts it back at the end while it still has tasks.
    const auto next = [](auto& entries, std::deque<std::string>& turns, auto&& take) {
        const std::string key = std::move(turns.front());
        turns.pop_front();
        const auto entry = entries.find(key);
        Task task = take(entry->second);
        if (entry->second.empty())
            entries.erase(entry);
        else
            turns.push_back(key);
        return task;
    };
    return next(_networks, _turns, [&](Network& network) {
        return next(network.addresses, network.turns, [&](Address& address) {
            return next(address.owners, address.turns, [](std::deque<Task>& tasks) {
                Task task = std::move(tasks.front());
                tasks.pop_front();
                return task;
            });
        });
    });
}

void AnswerEncoder::stop()
{
    {
        const std::lock_guard lock(_mutex);
        _isStopping = true;
    }
    _wakeUp.notify_one();
    if (_thread.joinable())
        _thread.join();
}

void AnswerEncoder::post(Task task, const std::string& owner, const Source& from)
{
    {
        const std::lock_guard lock(_mutex);
        if (!_isStopping) {
            const std::string& networkName = from.network.empty() ? owner : from.network;
            const std::string& addressName = from.address.empty() ? owner : from.address;
            Network& network = _networks[networkName];
            if (network.turns.empty())
                _turns.push_back(networkName);
            Address& address = network.addresses[addressName];
            if (address.turns.empty())
                network.turns.push_back(addressName);
            std::deque<Task>& tasks = address.owners[owner];
            if (tasks.empty())
                address.turns.push_back(owner);
            tasks.push_back(std::move(task));
            task = nullptr;
        }
    }
    if (task)
        return task();
    _wakeUp.notify_one();
}

void HeldAnswers::enter(const Session& session)
{
    const std::lock_guard lock(_mutex);
    _byNetwork[session.network()].push_back(&session);
    {
        const std::lock_guard copiesLock(_copiesMutex);
        _copiesOfLink[session.serial()].network = session.network();
    }
    const std::lock_guard openLock(_openMutex);
    OpenOfNetwork& network = _openOfNetwork[session.network()];
    ++network.links;
    OpenOfAddress& address = network.byAddress[session.address()];
    ++address.links;
    OpenOfLink& link = _openOfLink[&session];
    link.network = &network;
    link.address = &address;
}

namespace {

void eraseFrom(std::unordered_map<std::string, std::vector<const Session*>>& groups, const std::string& key,
               const Session& session)
{
    const auto group = groups.find(key);
    if (group == groups.end())
        return;
    std::erase(group->second, &session);
    if (group->second.empty())
        groups.erase(group);
}

} // namespace

void HeldAnswers::leave(const Session& session)
{
    const std::string uid = session.uid();
    const std::lock_guard lock(_mutex);
    {
        const std::lock_guard openLock(_openMutex);
        if (const auto link = _openOfLink.find(&session); link != _openOfLink.end()) {
            OpenOfLink& of = link->second;
            countOpen(of, of.bytes, false);
            countBegun(of, of.begunBytes, false);
            for (const auto& [weight, count] : of.weights)
                if (const auto counted = of.network->weights.find(weight); counted != of.network->weights.end()) {
                    counted->second -= std::min(counted->second, count);
                    if (counted->second == 0)
                        of.network->weights.erase(counted);
                }
            moveOpen(of, {});
            if (--of.address->links == 0)
                of.network->byAddress.erase(session.address());
            if (--of.network->links == 0)
                _openOfNetwork.erase(session.network());
            _openOfLink.erase(link);
        }
    }
    {
        const std::lock_guard copiesLock(_copiesMutex);
        if (const auto link = _copiesOfLink.find(session.serial()); link != _copiesOfLink.end()) {
            for (const auto& [copy, held] : link->second.copies.held)
                removeCopyFrom(link->second.uid, link->second.network, copy);
            _copiesOfLink.erase(link);
        }
    }
    _accountOf.erase(&session);
    eraseFrom(_byNetwork, session.network(), session);
    if (!uid.empty())
        eraseFrom(_byAccount, uid, session);
    if (!_byAccount.contains(uid))
        _accountVerdicts.erase(uid);
    if (!_byNetwork.contains(session.network()))
        _networkVerdicts.erase(session.network());
}

void HeldAnswers::changeAccount(const Session& session, const std::string& before, const std::string& after)
{
    const std::lock_guard lock(_mutex);
    {
        const std::lock_guard openLock(_openMutex);
        if (const auto link = _openOfLink.find(&session); link != _openOfLink.end())
            moveOpen(link->second, after);
    }
    {
        // The copies that the link holds go with it, as its requests do.
        const std::lock_guard copiesLock(_copiesMutex);
        if (const auto link = _copiesOfLink.find(session.serial()); link != _copiesOfLink.end()) {
            CopiesOfLink& of = link->second;
            // Its place stays where it is while others are added: only iterators move.
            const auto found = _copiesOfAccount.find(of.uid);
            Copies* const before = found == _copiesOfAccount.end() ? nullptr : &found->second;
            for (const auto& [copy, held] : of.copies.held) {
                if (before)
                    before->remove(copy);
                if (!after.empty())
                    _copiesOfAccount[after].add(copy, held.bytes);
            }
            if (before && before->held.empty())
                _copiesOfAccount.erase(of.uid);
            of.uid = after;
        }
    }
    // An account that keeps no link here is forgotten whole, its last count with it, however its links left it.
    if (!before.empty()) {
        eraseFrom(_byAccount, before, session);
        if (!_byAccount.contains(before))
            _accountVerdicts.erase(before);
    }
    if (after.empty()) {
        _accountOf.erase(&session);
        return;
    }
    std::vector<const Session*>& links = _byAccount[after];
    links.push_back(&session);
    _accountOf[&session] = {after, &links};
}

const HeldAnswers::Verdict& HeldAnswers::countAccount(const std::string& uid, Clock::time_point now)
{
    constexpr auto kCountFor = std::chrono::milliseconds(2);
    Verdict& verdict = _accountVerdicts[uid];
    if (now - verdict.counted < kCountFor)
        return verdict;
    verdict = {now, 0, 0, {}};
    if (const auto group = _byAccount.find(uid); group != _byAccount.end()) {
        for (const size_t held : countApart(group->second, _heldBySession))
            verdict.held += held;
    }
    verdict.held += copiesOfAccount(uid);
    return verdict;
}

const HeldAnswers::Verdict& HeldAnswers::countNetwork(const std::string& network, Clock::time_point now)
{
    constexpr auto kCountFor = std::chrono::milliseconds(2);
    Verdict& verdict = _networkVerdicts[network];
    if (now - verdict.counted < kCountFor)
        return verdict;
    verdict = {now, 0, 0, {}};
    const auto group = _byNetwork.find(network);
    if (group == _byNetwork.end())
        return verdict;
    for (const size_t held : countApart(group->second, _heldBySession))
        verdict.held += held;
    verdict.held += copiesOfNetwork(network);
    // Which accounts wait matters only once the network holds more than it may, which is rare: a network of many links
    // is counted often, and is then spared a look at each account.
    if (verdict.held <= _perNetwork)
        return verdict;
    std::map<std::string, size_t> byAccount;
    for (size_t index = 0; index < group->second.size(); ++index)
        byAccount[group->second[index]->uid()] += _heldBySession[index];
    // An account's copies count once for it, also where its links are of more than one network.
    for (auto& [uid, held] : byAccount)
        held += copiesOfAccount(uid);
    // Those that hold more than an even share of the network's budget wait; one of them holds the most.
    size_t holders = 0;
    for (const auto& [uid, held] : byAccount)
        holders += held > 0 ? 1 : 0;
    for (const auto& [uid, held] : byAccount) {
        if (held > 0 && held >= _perNetwork / holders)
            verdict.over.insert(uid);
    }
    return verdict;
}

// All links are counted seldom, for a server has many: a link that holds nothing is passed over, and what the whole
// lets a network take in meanwhile is what one network may hold at most.
const HeldAnswers::Verdict& HeldAnswers::countAll(Clock::time_point now)
{
    constexpr auto kCountFor = std::chrono::milliseconds(5);
    if (now - _allVerdict.counted < kCountFor)
        return _allVerdict;
    _allVerdict = {now, 0, 0, {}};
    std::vector<std::pair<const std::string*, size_t>> byNetwork;
    byNetwork.reserve(_byNetwork.size());
    _silentLinks.clear();
    for (const auto& [network, sessions] : _byNetwork) {
        size_t held = 0;
        const std::vector<size_t>& ofLinks = countApart(sessions, _heldBySession);
        for (size_t index = 0; index < sessions.size(); ++index) {
            held += ofLinks[index];
            // A link with anything queued holds some of it besides its copies, if only the message's own bytes.
            if (ofLinks[index] > 0 && sessions[index]->hasTakenInNothingFor(kSilentLinkAfter)) {
                _allVerdict.silent += ofLinks[index];
                _silentLinks.push_back(sessions[index]->serial());
            }
        }
        _allVerdict.held += held;
        byNetwork.emplace_back(&network, held + copiesOfNetwork(network));
    }
    {
        const std::lock_guard copiesLock(_copiesMutex);
        _allVerdict.held += _copiesOfAll.bytes;
        _silentCopies.clear();
        for (const uint64_t serial : _silentLinks) {
            if (const auto link = _copiesOfLink.find(serial); link != _copiesOfLink.end()) {
                for (const auto& [copy, of] : link->second.copies.held)
                    _silentCopies.try_emplace(copy, of.bytes);
            }
        }
        for (const auto& [copy, bytes] : _silentCopies)
            _allVerdict.silent += bytes;
    }
    // The count holds for a while from when it ended: where counting all links takes longer than that while, a count
    // from its start would be stale at once, and every caller would count them all again.
    _allVerdict.counted = Clock::now();
    if (_allVerdict.held <= _ofAllLinks || byNetwork.empty())
        return _allVerdict;
    const size_t share = _ofAllLinks / byNetwork.size();
    for (const auto& [network, held] : byNetwork) {
        if (held > share)
            _allVerdict.over.insert(*network);
    }
    return _allVerdict;
}

bool HeldAnswers::isOver(const Session& session, size_t ownBytes)
{
    return isOver(session, ownBytes, {});
}

bool HeldAnswers::isOver(const Session& session, size_t ownBytes, const Beside& beside)
{
    const auto without = [](size_t held, size_t apart) { return held - std::min(held, apart); };
    const Clock::time_point now = Clock::now();
    const std::lock_guard lock(_mutex);
    const auto account = _accountOf.find(&session);
    if (account != _accountOf.end()) {
        // An account on one link, as most are, holds what that link holds, which needs no count of its own. Of an
        // account on several, a link that holds no more than an even part of the account's share goes on past it, so
        // that devices which stop taking in keep none of their owner's others waiting: the links that hold the most
        // wait.
        const AccountOf& of = account->second;
        const size_t links = of.links->size();
        if ((links == 1 ? heldAlone(session, ownBytes, of.uid)
                        : without(countAccount(of.uid, now).held, beside.account)) > _perAccount &&
            ownBytes > evenPartAmong(_perAccount, links))
            return true;
    }
    const Verdict& network = countNetwork(session.network(), now);
    if (without(network.held, beside.network) > _perNetwork &&
        network.over.contains(account == _accountOf.end() ? "" : account->second.uid))
        return true;
    const Verdict& all = countAll(now);
    return without(all.held, beside.all) > _ofAllLinks && all.over.contains(session.network());
}

bool HeldAnswers::hasRoomForRead(size_t bytes, bool isBegun, ReadInLine* line)
{
    const size_t weighed = std::min(bytes, _ofAllLinks / 2);
    const std::lock_guard lock(_mutex);
    // The whole as last counted, and what reads begun since then hold: it is counted afresh only every few
    // milliseconds, and reads that begin together would otherwise each find the same room.
    const Verdict& all = countAll(Clock::now());
    const size_t held = all.held;
    const uint64_t own = line ? line->_serial : 0;
    // Room is kept for the oldest read before this one that would have room once every link that takes in has given
    // back what it holds: one that waits on silent links would keep all behind it waiting as long as they hold out.
    size_t keptForOldest = 0;
    for (const auto& [serial, weighs] : _readsInLine) {
        if (serial == own)
            break;
        if (all.silent + weighs <= _ofAllLinks) {
            keptForOldest = weighs;
            break;
        }
    }
    if (held + weighed + keptForOldest > _ofAllLinks) {
        // A line that nobody may leave would keep its room for ever: one whose whole is gone is never in it.
        if (line && !line->_held.expired()) {
            if (own == 0)
                line->_serial = ++_lastInLine;
            _readsInLine[line->_serial] = weighed;
        }
        return false;
    }
    if (isBegun) {
        _allVerdict.held += weighed;
        if (own != 0) {
            _readsInLine.erase(own);
            line->_serial = 0;
        }
    }
    return true;
}

bool HeldAnswers::hasRoomToGoOn(size_t bytes)
{
    const std::lock_guard lock(_mutex);
    return countAll(Clock::now()).held + bytes <= _ofAllLinks;
}

void HeldAnswers::ReadInLine::leave()
{
    const std::shared_ptr<HeldAnswers> held = _held.lock();
    if (!held)
        return;
    const std::lock_guard lock(held->_mutex);
    if (_serial != 0)
        held->_readsInLine.erase(std::exchange(_serial, 0));
}

// Each counted afresh.
size_t HeldAnswers::evenPartOfAccount(const Session& session)
{
    const std::lock_guard lock(_mutex);
    const auto account = _accountOf.find(&session);
    return account == _accountOf.end() ? _perAccount : evenPartAmong(_perAccount, account->second.links->size());
}

size_t HeldAnswers::heldByAccount(const std::string& uid)
{
    const std::lock_guard lock(_mutex);
    if (!_byAccount.contains(uid))
        return 0;
    _accountVerdicts[uid].counted = {};
    return countAccount(uid, Clock::now()).held;
}

size_t HeldAnswers::heldByNetwork(const std::string& network)
{
    const std::lock_guard lock(_mutex);
    if (!_byNetwork.contains(network))
        return 0;
    _networkVerdicts[network].counted = {};
    return countNetwork(network, Clock::now()).held;
}

size_t HeldAnswers::heldByAll()
{
    const std::lock_guard lock(_mutex);
    _allVerdict.counted = {};
    return countAll(Clock::now()).held;
}

bool HeldAnswers::Copies::add(const std::string* copy, size_t copyBytes)
{
    Held& entry = held[copy];
    entry.bytes = copyBytes;
    if (entry.holders++ > 0)
        return false;
    bytes += copyBytes;
    return true;
}

bool HeldAnswers::Copies::remove(const std::string* copy)
{
    const auto entry = held.find(copy);
    if (entry == held.end() || --entry->second.holders > 0)
        return false;
    bytes -= entry->second.bytes;
    held.erase(entry);
    return true;
}

struct HeldAnswers::HeldCopy {
    std::shared_ptr<const std::string> body;
    std::weak_ptr<HeldAnswers> held;
    uint64_t link = 0;

    HeldCopy(std::shared_ptr<const std::string> body, std::weak_ptr<HeldAnswers> held, uint64_t link)
        : body(std::move(body)), held(std::move(held)), link(link)
    {
    }
    HeldCopy(const HeldCopy&) = delete;
    HeldCopy& operator=(const HeldCopy&) = delete;
    ~HeldCopy()
    {
        if (const auto answers = held.lock())
            answers->letGoOfCopy(link, body.get());
    }
};

std::shared_ptr<const std::string> HeldAnswers::holdCopy(const Session& session,
                                                         std::shared_ptr<const std::string> body)
{
    if (!body || body->size() < kMinBytesOfCopyCountedOnce)
        return body;
    {
        const std::lock_guard lock(_copiesMutex);
        const auto link = _copiesOfLink.find(session.serial());
        if (link == _copiesOfLink.end())
            return body;
        CopiesOfLink& of = link->second;
        of.counted += body->size();
        if (of.copies.add(body.get(), body->size()))
            addCopyTo(of.uid, of.network, body.get(), body->size());
    }
    const std::string* copy = body.get();
    // The message holds the copy through the hold, which lets go of it as the message goes.
    return {std::make_shared<const HeldCopy>(std::move(body), weak_from_this(), session.serial()), copy};
}

void HeldAnswers::letGoOfCopy(uint64_t link, const std::string* copy)
{
    const std::lock_guard lock(_copiesMutex);
    const auto of = _copiesOfLink.find(link);
    if (of == _copiesOfLink.end())
        return;
    const auto entry = of->second.copies.held.find(copy);
    if (entry == of->second.copies.held.end())
        return;
    of->second.counted -= entry->second.bytes;
    if (of->second.copies.remove(copy))
        removeCopyFrom(of->second.uid, of->second.network, copy);
}

void HeldAnswers::addCopyTo(const std::string& uid, const std::string& network, const std::string* copy, size_t bytes)
{
    if (!uid.empty())
        _copiesOfAccount[uid].add(copy, bytes);
    _copiesOfNetwork[network].add(copy, bytes);
    _copiesOfAll.add(copy, bytes);
}

void HeldAnswers::removeCopyFrom(const std::string& uid, const std::string& network, const std::string* copy)
{
    const auto removeFrom = [copy](std::unordered_map<std::string, Copies>& groups, const std::string& key) {
        const auto group = groups.find(key);
        if (group != groups.end() && group->second.remove(copy) && group->second.held.empty())
            groups.erase(group);
    };
    if (!uid.empty())
        removeFrom(_copiesOfAccount, uid);
    removeFrom(_copiesOfNetwork, network);
    _copiesOfAll.remove(copy);
}

const std::vector<size_t>& HeldAnswers::countApart(const std::vector<const Session*>& sessions,
                                                   std::vector<size_t>& held)
{
    // What each link holds is asked outside the lock: a far end that goes as it is asked lets go of its copies then,
    // which takes the lock.
    held.clear();
    for (const Session* session : sessions)
        held.push_back(session->answerBytesInFlight());
    const std::lock_guard lock(_copiesMutex);
    for (size_t index = 0; index < sessions.size(); ++index) {
        if (const auto link = _copiesOfLink.find(sessions[index]->serial()); link != _copiesOfLink.end())
            held[index] -= std::min(held[index], link->second.counted);
    }
    return held;
}

size_t HeldAnswers::heldAlone(const Session& session, size_t inFlight, const std::string& uid)
{
    const std::lock_guard lock(_copiesMutex);
    const auto link = _copiesOfLink.find(session.serial());
    // The link's count and the copies' are taken a moment apart, and a copy may go between them.
    const size_t apart = link == _copiesOfLink.end() ? inFlight : inFlight - std::min(inFlight, link->second.counted);
    const auto group = _copiesOfAccount.find(uid);
    return apart + (group == _copiesOfAccount.end() ? 0 : group->second.bytes);
}

size_t HeldAnswers::copiesOfAccount(const std::string& uid)
{
    const std::lock_guard lock(_copiesMutex);
    const auto group = _copiesOfAccount.find(uid);
    return group == _copiesOfAccount.end() ? 0 : group->second.bytes;
}

size_t HeldAnswers::copiesOfNetwork(const std::string& network)
{
    const std::lock_guard lock(_copiesMutex);
    const auto group = _copiesOfNetwork.find(network);
    return group == _copiesOfNetwork.end() ? 0 : group->second.bytes;
}

void HeldAnswers::countOpenRequests(const Session& session, size_t bytes, bool isBegun, size_t grownFrom)
{
    const std::lock_guard lock(_openMutex);
    if (const auto link = _openOfLink.find(&session); link != _openOfLink.end()) {
        countOpen(link->second, bytes, true);
        reweigh(link->second, grownFrom, grownFrom + bytes);
        if (isBegun)
            countBegun(link->second, bytes, true);
    }
}

void HeldAnswers::uncountOpenRequests(const Session& session, size_t bytes, bool wasBegun)
{
    const std::lock_guard lock(_openMutex);
    if (const auto link = _openOfLink.find(&session); link != _openOfLink.end()) {
        countOpen(link->second, bytes, false);
        reweigh(link->second, bytes, 0);
        if (wasBegun)
            countBegun(link->second, bytes, false);
    }
}

void HeldAnswers::reweigh(OpenOfLink& link, size_t before, size_t after)
{
    std::vector<std::pair<size_t, size_t>>& own = link.weights;
    std::map<size_t, size_t>& ofNetwork = link.network->weights;
    const auto ownOf = [&own](size_t weight) {
        return std::ranges::find(own, weight, &std::pair<size_t, size_t>::first);
    };
    if (before != 0) {
        if (const auto weight = ownOf(before); weight != own.end() && --weight->second == 0) {
            *weight = own.back();
            own.pop_back();
        }
        if (const auto weight = ofNetwork.find(before); weight != ofNetwork.end() && --weight->second == 0)
            ofNetwork.erase(weight);
    }
    if (after != 0) {
        if (const auto weight = ownOf(after); weight != own.end())
            ++weight->second;
        else
            own.emplace_back(after, 1);
        ++ofNetwork[after];
    }
}

void HeldAnswers::countBegunRequest(const Session& session, size_t bytes)
{
    const std::lock_guard lock(_openMutex);
    if (const auto link = _openOfLink.find(&session); link != _openOfLink.end())
        countBegun(link->second, bytes, true);
}

void HeldAnswers::countBegun(OpenOfLink& link, size_t bytes, bool isCounted)
{
    const auto change = [&](size_t& total) { total = isCounted ? total + bytes : total - bytes; };
    change(link.network->begunBytes);
    change(link.begunBytes);
}

void HeldAnswers::countOpen(OpenOfLink& link, size_t bytes, bool isCounted)
{
    const auto change = [&](size_t& total) { total = isCounted ? total + bytes : total - bytes; };
    change(_openRequestBytes);
    _openBytesOfAll = _openRequestBytes;
    if (link.account)
        change(link.account->bytes);
    const bool wasWaiting = link.network->bytes != 0;
    change(link.network->bytes);
    if (wasWaiting != (link.network->bytes != 0))
        _networksWaiting = wasWaiting ? _networksWaiting - 1 : _networksWaiting + 1;
    change(link.address->bytes);
    change(link.bytes);
}

// The link's requests go with it to the account that it is now signed in as, if any.
void HeldAnswers::moveOpen(OpenOfLink& link, const std::string& uid)
{
    if (link.account) {
        link.account->bytes -= link.bytes;
        if (--link.account->links == 0)
            _openOfAccount.erase(link.uid);
        link.account = nullptr;
    }
    link.uid = uid;
    if (!uid.empty()) {
        link.account = &_openOfAccount[uid];
        ++link.account->links;
        link.account->bytes += link.bytes;
    }
}

std::optional<std::string> HeldAnswers::refusesRequest(const Session& session)
{
    const auto bound = [](const char* whose, size_t bytes) {
        return "more than " + std::to_string(bytes) + " bytes of requests unanswered for " + whose;
    };
    constexpr const char* kOfAllLinks = "all links, of which its network holds more than an even share";
    size_t ofNetwork = 0;
    size_t ofAll = 0;
    size_t networks = 1;
    // What the network's largest request that waits holds.
    size_t largest = 0;
    {
        const std::lock_guard lock(_openMutex);
        const auto link = _openOfLink.find(&session);
        if (link == _openOfLink.end())
            return std::nullopt;
        const OpenOfLink& of = link->second;
        if (of.account && of.account->links > 1 && of.account->bytes > kMaxOpenRequestBytesPerAccount)
            return bound("one account", kMaxOpenRequestBytesPerAccount);
        const size_t ofAddress = of.address->bytes;
        ofNetwork = of.network->bytes;
        if (ofAddress > kMaxOpenRequestBytesPerAccount)
            return bound("one address", kMaxOpenRequestBytesPerAccount);
        if (ofNetwork > kMaxOpenRequestBytesPerAccount * _addressesPerNetwork)
            return bound("one network", kMaxOpenRequestBytesPerAccount * _addressesPerNetwork);
        // Shared among the networks with requests waiting, as the server's other shares count only those that use them.
        networks = std::max<size_t>(1, _networksWaiting);
        ofAll = _openRequestBytes;
        constexpr size_t kOverrun = kOpenRequestOverrunOfAllLinks * kMaxOpenRequestBytesOfAllLinks;
        if (ofAll > kOverrun && ofNetwork > kOverrun / networks)
            return bound(kOfAllLinks, kOverrun);
        // A network whose requests that wait, but for the largest of them, come to no more than one request's bytes
        // is not refused for the sake of others: a household's one large save goes on while many others save at
        // once, and so do the small saves of the players beside it, however many times its bytes the large one holds
        // once decoded.
        largest = of.network->weights.empty() ? 0 : of.network->weights.rbegin()->first;
        if (ofAll > kMaxOpenRequestBytesOfAllLinks && ofNetwork - std::min(ofNetwork, largest) > kMaxRequestBytes &&
            ofNetwork > kMaxOpenRequestBytesOfAllLinks / networks)
            return bound(kOfAllLinks, kMaxOpenRequestBytesOfAllLinks);
    }
    // The same against the whole of the links' memory, each network weighed with what its links hold besides, looked
    // at only past the whole and without the lock above, as the transport counts its links under its own.
    if (!_linkMemory)
        return std::nullopt;
    const size_t whole = _linkMemory->whole();
    const size_t all = ofAll + _linkMemory->heldByAll();
    if (all <= whole)
        return std::nullopt;
    // A network that no rule below may refuse is not weighed. As above, one whose requests that wait, but for the
    // largest of them, come to no more than one request's bytes goes on within the overrun: the small saves of a
    // household's other devices beside its one large save, which once decoded may weigh more than its share.
    const size_t overrun = whole + whole / kLinkMemoryOverrunPart;
    const bool isPastOverrun = all > overrun;
    const bool isPastOwnRequest = ofNetwork - std::min(ofNetwork, largest) > kMaxRequestBytes;
    if (!isPastOverrun && !isPastOwnRequest)
        return std::nullopt;
    const size_t ofNetworkInAll = ofNetwork + _linkMemory->heldByNetwork(session.network());
    const auto boundOfAll = [](size_t bytes, const char* bound) {
        return "more than " + std::to_string(bytes) + " bytes of links' memory in all (" + bound +
               "), of which its network holds more than an even share";
    };
    if (isPastOverrun && ofNetworkInAll > overrun / networks)
        return boundOfAll(overrun, "an eighth past --send-budget");
    if (isPastOwnRequest && ofNetworkInAll > whole / networks)
        return boundOfAll(whole, "--send-budget");
    return std::nullopt;
}

std::unordered_map<std::string, size_t> HeldAnswers::openBytesFreedByClosing()
{
    std::unordered_map<std::string, size_t> bytes;
    const std::lock_guard lock(_openMutex);
    for (const auto& [network, of] : _openOfNetwork)
        if (of.bytes > of.begunBytes)
            bytes.emplace(network, of.bytes - of.begunBytes);
    return bytes;
}

size_t HeldAnswers::countsKept()
{
    const std::lock_guard lock(_mutex);
    return _accountVerdicts.size() + _networkVerdicts.size();
}

Session::Session(std::weak_ptr<Peer> peer, std::string address, std::shared_ptr<AnswerEncoder> encoder,
                 std::shared_ptr<HeldAnswers> held, std::string network)
    : _peer(std::move(peer)), _serial(nextSerial()), _address(std::move(address)),
      _network(network.empty() ? _address : std::move(network)), _held(std::move(held)), _encoder(std::move(encoder))
{
    if (_held)
        _held->enter(*this);
}

Session::~Session()
{
    if (_held)
        _held->leave(*this);
}

std::string Session::uid() const
{
    const std::lock_guard lock(_mutex);
    return _uid;
}

std::string Session::tokenDigest() const
{
    const std::lock_guard lock(_mutex);
    return _tokenDigest;
}

void Session::setUser(std::string uid, std::string tokenDigest)
{
    std::string before;
    {
        const std::lock_guard lock(_mutex);
        if (uid.empty() && !_uid.empty())
            _strangerSince = std::chrono::steady_clock::now();
        else if (!uid.empty())
            _strangerSince.reset();
        before = _uid;
        _uid = uid;
        _tokenDigest = std::move(tokenDigest);
    }
    if (_held && before != uid)
        _held->changeAccount(*this, before, uid);
}

std::optional<std::chrono::steady_clock::time_point> Session::strangerSince() const
{
    const std::lock_guard lock(_mutex);
    return _strangerSince;
}

bool Session::admit(uint64_t id, size_t bytes, size_t heldBytes)
{
    const std::lock_guard lock(_mutex);
    OpenRequest& request = _openRequests.emplace_back(id, bytes, std::max(bytes, heldBytes));
    _openBytes += bytes;
    // The link's oldest, which the store takes up next, is counted as taken up as it is counted at all.
    request.isTakenUp = _openRequests.size() == 1;
    if (_held)
        _held->countOpenRequests(*this, request.heldBytes, request.isTakenUp);
    return _openRequests.size() <= kMaxOpenRequests && _openBytes <= kMaxOpenRequestBytes;
}

void Session::answer(uint64_t id, Answer answer, size_t heldBytes)
{
    if (!_encoder || !isLarge(answer)) {
        forgetOpenRequest(id);
        notify(id, std::move(answer));
        return letGoOfAnswers(heldBytes);
    }
    const SlotPtr slot = reserveAnswer(id, heldBytes);
    encodeLater(slot, [self = shared_from_this(), slot, id, answer = std::move(answer)]() mutable {
        self->fillWithAnswer(slot, id, std::make_shared<const std::string>(encodeWithoutId(std::move(answer))));
    });
}

void Session::encodeLater(const SlotPtr& slot, std::function<void()> fill)
{
    {
        const std::lock_guard lock(_sendMutex);
        _encodingSlot = slot;
    }
    _encoder->post(std::move(fill), uid(), {_address, _network});
}

// The store's answers are told one at a time, each followed by this for the bytes that it read: those of an answer
// that waits for the encoder are held by its slot, so that the link does not take more from the store meanwhile.
void Session::releaseAnswers(size_t bytes)
{
    {
        const std::lock_guard lock(_sendMutex);
        if (const SlotPtr slot = std::exchange(_encodingSlot, nullptr); slot && !slot->isTaken) {
            slot->heldBytes += bytes;
            return;
        }
    }
    _heldAnswerBytes -= bytes;
}

bool Session::isLarge(const Answer& answer)
{
    size_t values = kMinValuesEncodedApart;
    size_t bytes = kMinBytesEncodedApart;
    return spends(answer.value, values, bytes);
}

Session::SlotPtr Session::reserve(size_t heldBytes)
{
    auto slot = std::make_shared<Slot>(Slot{.heldBytes = heldBytes});
    _heldAnswerBytes += heldBytes;
    const std::lock_guard lock(_sendMutex);
    _slots.push_back(slot);
    return slot;
}

Session::SlotPtr Session::reserveAnswer(uint64_t id, size_t heldBytes)
{
    forgetOpenRequest(id);
    // Nobody fills the slot or sends it before it is handed on, so it may be given its bytes after it took its place.
    SlotPtr slot = reserve(0);
    slot->heldBytes = heldBytes;
    return slot;
}

void Session::fill(const SlotPtr& slot, std::string bytes)
{
    std::unique_lock lock(_sendMutex);
    slot->bytes = std::move(bytes);
    markFilled(*slot);
    sendReady(lock);
}

void Session::fillWithinQueue(const SlotPtr& slot, std::string bytes)
{
    std::unique_lock lock(_sendMutex);
    const bool waits = _isSending || _slots.empty() || _slots.front() != slot;
    const bool isPast = waits && isPastQueue(bytes.size());
    if (!isPast)
        slot->bytes = std::move(bytes);
    // Filled with nothing past the bound, so that what comes after it on the link does not wait for it for good.
    markFilled(*slot);
    sendReady(lock);
    lock.unlock();
    if (isPast)
        hangUpPastQueue();
}

bool Session::isPastQueue(size_t bytes) const
{
    const auto peer = _peer.lock();
    return _bytesWaiting + bytes + (peer ? peer->queuedBytes() : 0) > kMaxLinkQueuedBytes;
}

void Session::hangUpPastQueue()
{
    hangUp("it does not take in what it is sent: more than " + std::to_string(kMaxLinkQueuedBytes) +
           " bytes wait for it");
}

// A filled slot may still wait for one before it, and what it holds counts as on the way meanwhile.
void Session::markFilled(Slot& slot)
{
    const size_t bytes = slot.bytes.size() + (slot.body ? slot.body->size() : 0);
    slot.filledBytes = bytes;
    _bytesWaiting += bytes;
    slot.heldBytes += bytes;
    _heldAnswerBytes += bytes;
    slot.isFilled = true;
}

void Session::fillWithAnswer(const SlotPtr& slot, uint64_t id, Body withoutId)
{
    static const size_t kEmptyTailBytes = encodeWithoutId({}).size();
    std::unique_lock lock(_sendMutex);
    if (!_isClosed) {
        slot->bytes = encode({Answer{id, 0, {}, {}}});
        slot->bytes.resize(slot->bytes.size() - kEmptyTailBytes);
        slot->body = _held ? _held->holdCopy(*this, std::move(withoutId)) : std::move(withoutId);
    }
    markFilled(*slot);
    sendReady(lock);
}

// One thread at a time sends, and not while it holds the lock: the peer may hand in the next request on the spot.
void Session::sendReady(std::unique_lock<std::mutex>& lock)
{
    if (_isSending)
        return;
    _isSending = true;
    for (;;) {
        std::vector<SlotPtr> ready;
        while (!_slots.empty() && _slots.front()->isFilled) {
            _slots.front()->isTaken = true;
            _bytesWaiting -= _slots.front()->filledBytes;
            ready.push_back(std::move(_slots.front()));
            _slots.pop_front();
        }
        if (ready.empty())
            break;
        lock.unlock();
        const auto peer = _peer.lock();
        for (const SlotPtr& slot : ready) {
            if (peer && !_isClosed && slot->body)
                peer->send(std::move(slot->bytes), std::move(slot->body));
            else if (peer && !_isClosed && !slot->bytes.empty())
                peer->send(std::move(slot->bytes));
            // Counted as on the way until the peer counts it.
            _heldAnswerBytes -= slot->heldBytes;
            slot->body.reset();
        }
        lock.lock();
    }
    _isSending = false;
}

void Session::forgetOpenRequest(uint64_t id)
{
    const std::lock_guard lock(_mutex);
    auto least = _openRequests.end();
    for (auto request = _openRequests.begin(); request != _openRequests.end(); ++request) {
        if (request->id == id && (least == _openRequests.end() || request->heldBytes < least->heldBytes))
            least = request;
    }
    if (least != _openRequests.end())
        uncountOpenRequest(least);
}

void Session::uncountOpenRequest(std::vector<OpenRequest>::iterator at)
{
    noteActivity();
    _openBytes -= at->bytes;
    if (_held)
        _held->uncountOpenRequests(*this, at->heldBytes, at->isTakenUp);
    _openRequests.erase(at);
    if (!_openRequests.empty())
        markTakenUp(_openRequests.front());
}

void Session::beginOpenRequest(uint64_t id, bool isCopied)
{
    const std::lock_guard lock(_mutex);
    const auto request =
        std::ranges::find_if(_openRequests, [id](const OpenRequest& request) { return request.id == id; });
    if (request == _openRequests.end())
        return;
    markTakenUp(*request);
    // A job that runs again, as its batch failed, copied it the first time.
    if (!isCopied || request->isCopied)
        return;
    request->isCopied = true;
    const size_t copyBytes = request->heldBytes - request->bytes;
    const size_t grownFrom = request->heldBytes;
    request->heldBytes += copyBytes;
    if (_held)
        _held->countOpenRequests(*this, copyBytes, true, grownFrom);
}

std::optional<std::string> Session::countCopy(uint64_t id)
{
    {
        const std::lock_guard lock(_mutex);
        const auto request = std::find_if(_openRequests.rbegin(), _openRequests.rend(),
                                          [id](const OpenRequest& request) { return request.id == id; });
        if (request == _openRequests.rend() || request->isCopied)
            return std::nullopt;
        request->isCopied = true;
        const size_t copyBytes = request->heldBytes - request->bytes;
        const size_t grownFrom = request->heldBytes;
        request->heldBytes += copyBytes;
        if (_held)
            _held->countOpenRequests(*this, copyBytes, request->isTakenUp, grownFrom);
    }
    // Weighed outside the lock, as a request is on being admitted.
    return _held ? _held->refusesRequest(*this) : std::nullopt;
}

void Session::markTakenUp(OpenRequest& request)
{
    if (request.isTakenUp)
        return;
    request.isTakenUp = true;
    if (_held)
        _held->countBegunRequest(*this, request.heldBytes);
}

void Session::refuse(uint64_t id, Answer answer, bool wasAdmitted)
{
    if (wasAdmitted) {
        const std::lock_guard lock(_mutex);
        const auto last = std::find_if(_openRequests.rbegin(), _openRequests.rend(),
                                       [id](const OpenRequest& request) { return request.id == id; });
        if (last != _openRequests.rend())
            uncountOpenRequest(std::prev(last.base()));
    }
    notify(id, std::move(answer));
}

size_t Session::bytesInFlight() const
{
    return answerBytesInFlight() + _openBytes;
}

size_t Session::answerBytesInFlight() const
{
    size_t bytes = _heldAnswerBytes;
    if (const auto peer = _peer.lock())
        bytes += peer->queuedBytes() + peer->partialBytes();
    return bytes;
}

size_t Session::accountBytesInFlight() const
{
    const std::string of = uid();
    return _held && !of.empty() ? _held->heldByAccount(of) : answerBytesInFlight();
}

size_t Session::evenPartOfAccount(size_t share) const
{
    return _held && !uid().empty() ? std::min(share, _held->evenPartOfAccount(*this)) : share;
}

size_t Session::bytesInFlight(const HeldAnswers::Beside& beside) const
{
    const size_t bytes = bytesInFlight();
    return bytes - std::min(bytes, beside.link);
}

size_t Session::accountBytesInFlight(const HeldAnswers::Beside& beside) const
{
    const size_t bytes = accountBytesInFlight();
    return bytes - std::min(bytes, _held && !uid().empty() ? beside.account : beside.link);
}

bool Session::hasTakenInNothingFor(std::chrono::steady_clock::duration quiet) const
{
    const auto peer = _peer.lock();
    if (!peer)
        return false;
    const auto since = peer->waitingSince();
    return since != std::chrono::steady_clock::time_point{} && std::chrono::steady_clock::now() - since > quiet;
}

bool Session::isFull(const HeldAnswers::Beside& beside)
{
    static_assert(kMaxOpenRequestBytes + kMaxRequestBytes < kMaxLinkBytesInFlight,
                  "a link's own requests never keep it waiting on its own budget");
    const auto without = [](size_t bytes, size_t apart) { return bytes - std::min(bytes, apart); };
    if (bytesInFlight(beside) <= kMaxLinkBytesInFlight &&
        !(_held && _held->isOver(*this, without(answerBytesInFlight(), beside.link), beside)))
        return false;
    if (hasTakenInNothingFor(kMaxSendStall))
        hangUp("it does not take in what it is sent");
    return true;
}

void Session::notify(uint64_t id, Answer answer)
{
    // Nobody would read it.
    if (_isClosed)
        return;
    answer.id = id;
    try {
        send({std::move(answer)});
    } catch (const WireError& error) {
        send({Answer{id, firebase::database::kErrorTooLarge, error.what(), {}}});
    }
}

std::string Session::encodeWithoutId(Answer answer)
{
    // An answer begins with the index of its kind and then its id, which takes a byte when it is 0.
    constexpr size_t kHeaderBytes = 2;
    answer.id = 0;
    try {
        return encode({std::move(answer)}).substr(kHeaderBytes);
    } catch (const WireError& error) {
        return encode({Answer{0, firebase::database::kErrorTooLarge, error.what(), {}}}).substr(kHeaderBytes);
    }
}

void Session::send(const Reply& reply)
{
    sendEncoded(encode(reply));
}

void Session::sendEncoded(std::string bytes)
{
    std::unique_lock lock(_sendMutex);
    if (!_slots.empty() || _isSending) {
        // Relay events and others' values keep coming while an answer before them is being encoded.
        if (isPastQueue(bytes.size())) {
            lock.unlock();
            return hangUpPastQueue();
        }
        const SlotPtr& slot = _slots.emplace_back(std::make_shared<Slot>(Slot{.bytes = std::move(bytes)}));
        markFilled(*slot);
        return sendReady(lock);
    }
    // The usual case: nothing waits before it.
    _isSending = true;
    lock.unlock();
    if (const auto peer = _peer.lock(); peer && !_isClosed)
        peer->send(std::move(bytes));
    lock.lock();
    _isSending = false;
    sendReady(lock);
}

void Session::hangUp(const std::string& reason)
{
    if (const auto peer = _peer.lock(); !_isClosed.exchange(true) && peer)
        peer->hangUp(reason);
}

int Session::endSignIn(bool hasFailed)
{
    _isSigningIn = false;
    return _failedSignIns += hasFailed ? 1 : 0;
}

} // namespace service
