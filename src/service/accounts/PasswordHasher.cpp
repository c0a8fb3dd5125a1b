#include "service/accounts/PasswordHasher.h"

#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"

#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <tuple>

namespace service {

namespace {

// Each takes 64 MB while it works.
constexpr int kThreads = protocol::kPasswordHasherThreads;
using protocol::kMaxPasswordHashesWaiting;
using protocol::kMaxPasswordHashesWaitingFromOneNetwork;
using protocol::kWrongPasswordsForgiven;
// How fast failures and work done are forgotten, and how many sources are remembered before those nearly forgotten are
// let go.
constexpr auto kCostHalfLifeMs = static_cast<double>(protocol::kPasswordCostHalfLife.count());
constexpr size_t kSweepCostsAbove = 4096;
constexpr double kForgottenBelow = 0.05;
// What each try of an owners' address counts as, besides its wait, in how long its tries held places: one that is
// refused and asks again at once wants a place all the while, as one that waits does.
constexpr double kHeldByEachTryMs = 10;
// How many times as long as a newcomer's the tries of an owners' address must have held places lately for it to give
// its place to the newcomer.
constexpr double kHeldPastNewcomerToGiveWay = 2;
// How a network, or an owners' address taking its turns as one, ranks for the hasher's next turn, the least first.
using Rank = std::tuple<double, size_t, double, double, int>;
// Where all else is level, what goes first: a check and a new account by turns, the one of the other kind than the
// hasher chose last of the two, then a check of an owners' address that the hasher has not worked for lately as an
// owner. Networks that come new are level with a newcomer's, and as many of them as there are /24s, each signing in
// once, must not hold a newcomer's sign-up for a turn of each, nor as many signing up hold a check of a network that
// comes new. An owners' address that has had no work has had no more of the hasher than a newcomer, and as many of
// them as a /24 has, each signing in at once at an account that it made or signed in to long ago, or from its network,
// must not hold a newcomer's sign-up for a turn of each.
constexpr int kCheckFirst = 0;
constexpr int kNewAccount = 1;
constexpr int kCheckOfOwnerWithNoWork = 2;

// Of the kinds above, where each goes when all else is level, the least first.
int levelOrderOf(int kind, bool isNewAccountFirst)
{
    if (isNewAccountFirst && (kind == kCheckFirst || kind == kNewAccount))
        return kind == kNewAccount ? kCheckFirst : kNewAccount;
    return kind;
}

// Counts that fade are each faded from when they were last noted, so two that stand for as much, such as the floors of
// two networks that came while the same network was served last, differ in their last bits: within this part of the
// larger, they count as the same, and the next of the rank decides.
constexpr double kSameCountWithin = 1e-9;

int compareCounts(double a, double b)
{
    if (a == b)
        return 0;
    if (std::isfinite(a) && std::isfinite(b) &&
        std::abs(a - b) <= kSameCountWithin * std::max({1.0, std::abs(a), std::abs(b)}))
        return 0;
    return a < b ? -1 : 1;
}

// Whether `a` ranks ahead of `b` for the hasher's next turn.
bool ranksAhead(const Rank& a, const Rank& b, bool isNewAccountFirst)
{
    if (const int guessed = compareCounts(std::get<0>(a), std::get<0>(b)))
        return guessed < 0;
    if (std::get<1>(a) != std::get<1>(b))
        return std::get<1>(a) < std::get<1>(b);
    if (const int counted = compareCounts(std::get<2>(a), std::get<2>(b)))
        return counted < 0;
    if (const int own = compareCounts(std::get<3>(a), std::get<3>(b)))
        return own < 0;
    return levelOrderOf(std::get<4>(a), isNewAccountFirst) < levelOrderOf(std::get<4>(b), isNewAccountFirst);
}

// How long a task has waited since it was queued.
double waitedMs(int64_t queuedAtMs, int64_t nowMs)
{
    return static_cast<double>(std::max<int64_t>(nowMs - queuedAtMs, 0));
}

int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string accountKey(const std::string& network, const std::string& account)
{
    return network + '\n' + account;
}

} // namespace

PasswordHasher::PasswordHasher()
{
    protocol::initializeCryptography();
    for (int i = 0; i < kThreads; ++i)
        _threads.emplace_back([this] { work(); });
}

bool PasswordHasher::hash(const Source& source, std::string password, std::function<void(std::string)> done,
                          std::function<void()> dropped)
{
    auto run = [password = std::move(password), done = std::move(done)] {
        char hash[crypto_pwhash_argon2id_STRBYTES];
        const int status = crypto_pwhash_argon2id_str(hash, password.data(), password.size(),
                                                      crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE,
                                                      crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE);
        done(status == 0 ? hash : "");
    };
    std::string ownersWork =
        source.ownersNetwork.empty() ? std::string() : accountKey(source.ownersNetwork, source.address);
    return post(source, {std::move(run), std::move(dropped), false, 0, std::move(ownersWork)});
}

bool PasswordHasher::verify(const Source& source, std::string password, std::string hash,
                            std::function<void(bool)> done, std::function<void()> dropped)
{
    auto run = [this, source, password = std::move(password), hash = std::move(hash), done = std::move(done)] {
        const bool matches = crypto_pwhash_argon2id_str_verify(hash.c_str(), password.data(), password.size()) == 0;
        if (!matches)
            noteCost(source);
        else if (!source.isOwners)
            forgetCosts(source);
        done(matches);
    };
    return post(source, {std::move(run), std::move(dropped), true});
}

void PasswordHasher::stop()
{
    {
        const std::lock_guard lock(_mutex);
        _isStopping = true;
    }
    _wakeUp.notify_all();
    for (std::thread& thread : _threads)
        thread.join();
    _threads.clear();
}

bool PasswordHasher::post(const Source& source, Task task)
{
    std::vector<Task> dropped;
    {
        const std::lock_guard lock(_mutex);
        if (_isStopping)
            return false;
        const auto network = _networks.find(source.network);
        const size_t ownWaiting = network == _networks.end() ? 0 : network->second.waiting;
        // The owners of a network each have a place of their own past its 32, at an address with none waiting: each
        // is an address that signed in to its accounts, and one of them must not be kept out by as many others that
        // each keep a try waiting at theirs, nor make one more place of each account that it makes. All networks'
        // places stay bounded, and those of the network holding the most go first. Past the 32, they count against
        // their network's share while any other network waits: as many addresses as a /24 has, each at accounts of its
        // own, must not hold the hasher's places, each taking its turns as a network of its own, while another
        // network's sign-in waits behind a turn of each.
        const std::string& holder = holderOf(source);
        if (source.isOwners)
            noteHeld(source.network, holder, kHeldByEachTryMs, steadyMs());
        const bool isOwnersFirst = source.isOwners && _waiting == ownWaiting &&
                                   (network == _networks.end() || !network->second.tasks.contains(holder));
        const bool hasRoom = (ownWaiting < kMaxPasswordHashesWaitingFromOneNetwork || isOwnersFirst) &&
                             (_waiting < kMaxPasswordHashesWaiting || makeRoomFor(source.network, dropped));
        if (!hasRoom && !makeRoomInNetworkFor(source, dropped))
            return false;
        Turns& turns = _networks[source.network];
        turns.isOwners = source.isOwners;
        if (turns.waiting == 0) {
            // It counts as worked for no less than the one served last: as many networks as come new, or come back
            // after a rest, each take one turn ahead of one that the hasher worked for much, not until each has had
            // as much.
            const int64_t now = steadyMs();
            turns.floor = {fade(_pace, now), now};
            _networkOrder.push_back(source.network);
        }
        std::deque<Task>& tasks = turns.tasks[holder];
        if (tasks.empty()) {
            turns.order.push_back(holder);
            if (turns.isOwners) {
                const int64_t now = steadyMs();
                turns.floors[holder] = {fade(_pace, now), now};
            }
        }
        task.queuedAtMs = steadyMs();
        tasks.push_back(std::move(task));
        ++turns.waiting;
        ++_waiting;
        shedOwnersPastShare(source.network, dropped);
    }
    _wakeUp.notify_one();
    for (const Task& task : dropped)
        task.dropped();
    return true;
}

bool PasswordHasher::makeRoomFor(const std::string& network, std::vector<Task>& dropped)
{
    const auto own = _networks.find(network);
    const size_t ownWaiting = own == _networks.end() ? 0 : own->second.waiting;
    const auto most = std::ranges::max_element(_networks, {}, [](const auto& entry) { return entry.second.waiting; });
    if (most == _networks.end() || most->second.waiting <= ownWaiting)
        return false;

    Turns& turns = most->second;
    const int64_t now = steadyMs();
    const auto account = std::ranges::max_element(turns.tasks, {}, [&](const auto& entry) {
        return std::pair{entry.second.size(), costOf(accountKey(most->first, entry.first), now)};
    });
    dropNewest(most->first, turns, account, dropped);
    --_waiting;
    if (turns.waiting == 0) {
        std::erase(_networkOrder, most->first);
        _networks.erase(most);
    }
    return true;
}

bool PasswordHasher::makeRoomInNetworkFor(const Source& source, std::vector<Task>& dropped)
{
    const std::string& holder = holderOf(source);
    const auto network = _networks.find(source.network);
    if (network == _networks.end() || network->second.tasks.contains(holder))
        return false;
    // Of those holding as many, the one whose turn comes last; the place that its newest held counts as held by it.
    auto most = network->second.tasks.end();
    for (const std::string& account : network->second.order) {
        const auto tasks = network->second.tasks.find(account);
        if (most == network->second.tasks.end() || tasks->second.size() >= most->second.size())
            most = tasks;
    }
    if (most == network->second.tasks.end())
        return false;
    if (most->second.size() >= 2) {
        dropNewest(source.network, network->second, most, dropped);
        --_waiting;
        return true;
    }
    // Each holds a single place, as many as the newcomer would: the one that failed most lately gives way, if it failed
    // more than the newcomer, so that 32 addresses of a network that each keep a try at their own account waiting, now
    // and then a wrong one, cannot keep out an owner who has not failed.
    const int64_t now = steadyMs();
    const auto failed = std::ranges::max_element(network->second.tasks, {}, [&](const auto& entry) {
        return costOf(accountKey(source.network, entry.first), now);
    });
    const double newcomerFailed = costOf(accountKey(source.network, holder), now);
    if (costOf(accountKey(source.network, failed->first), now) > newcomerFailed) {
        dropNewest(source.network, network->second, failed, dropped);
        --_waiting;
        return true;
    }
    // Of the owners' addresses, none of which failed more, the one whose tries have held places longest lately gives
    // way, if they held them more than twice as long as the newcomer's: as many addresses as a /24 has, each keeping a
    // try waiting at its own account at all times, cannot keep out one of them that comes now and then, and those of
    // the crowd that were kept out do not each take the place of another as soon as they come back.
    if (!source.isOwners || !network->second.isOwners)
        return false;
    auto longest = network->second.tasks.end();
    double longestHeld = 0;
    for (const std::string& address : network->second.order) {
        const std::string key = accountKey(source.network, address);
        const double held = fadedCount(_held, key, now);
        if (costOf(key, now) >= newcomerFailed && held >= longestHeld) {
            longest = network->second.tasks.find(address);
            longestHeld = held;
        }
    }
    if (longest == network->second.tasks.end() ||
        longestHeld <= kHeldPastNewcomerToGiveWay * fadedCount(_held, accountKey(source.network, holder), now))
        return false;
    dropNewest(source.network, network->second, longest, dropped);
    --_waiting;
    return true;
}

void PasswordHasher::shedOwnersPastShare(const std::string& network, std::vector<Task>& dropped)
{
    const int64_t now = steadyMs();
    for (auto owners = _networks.begin(); owners != _networks.end(); ++owners) {
        Turns& turns = owners->second;
        if (owners->first == network || !turns.isOwners)
            continue;
        // The address holding the most gives way first, then the one that failed most lately, then the one whose tries
        // held places longest lately, then the one whose turn comes last, so that an owner who has not failed keeps the
        // place that they took past a crowd that has, or that keeps a try waiting at all times.
        while (turns.waiting > kMaxPasswordHashesWaitingFromOneNetwork) {
            auto most = turns.tasks.end();
            std::tuple<size_t, double, double> mostRank{0, 0, 0};
            for (const std::string& address : turns.order) {
                const auto tasks = turns.tasks.find(address);
                const std::string key = accountKey(owners->first, address);
                const std::tuple<size_t, double, double> rank{tasks->second.size(), costOf(key, now),
                                                              fadedCount(_held, key, now)};
                if (most == turns.tasks.end() || rank >= mostRank) {
                    most = tasks;
                    mostRank = rank;
                }
            }
            dropNewest(owners->first, turns, most, dropped);
            --_waiting;
        }
    }
}

void PasswordHasher::dropNewest(const std::string& network, Turns& turns,
                                std::unordered_map<std::string, std::deque<Task>>::iterator account,
                                std::vector<Task>& dropped)
{
    noteHeld(network, turns, account->first, account->second.back(), steadyMs());
    dropped.push_back(std::move(account->second.back()));
    account->second.pop_back();
    if (account->second.empty()) {
        std::erase(turns.order, account->first);
        turns.floors.erase(account->first);
        turns.tasks.erase(account);
    }
    --turns.waiting;
}

void PasswordHasher::work()
{
    for (;;) {
        std::unique_lock lock(_mutex);
        _wakeUp.wait(lock, [this] { return _isStopping || !_networkOrder.empty(); });
        if (_isStopping)
            return;
        // The first in turn of the checks for accounts at which their network has not guessed wrong lately, and of the
        // new accounts, of the networks that guessed least, then of those that have least waiting, then of those worked
        // for least lately, a check and a new account by turns; or else the first in turn. A few wrong passwords are a
        // player's typos, not guesses: a network, or an account from it, at which no more than those were tried is not
        // put behind all at which none were, where it would wait for as long as they kept the hasher full. A network's
        // new accounts are few an hour, so they cannot keep others waiting, and right passwords from many networks that
        // come new, each level with a newcomer, do not keep it from its turn. Where every network keeps one waiting,
        // the one that the hasher has worked for least lately goes first, and among those that count as worked for as
        // much as the one served last, the one worked for least of its own: as many networks as there are turns of a
        // round cannot make an owner who comes now and then, even twice in a minute, wait for a turn of each. Those
        // that keep it busy take their turns.
        const int64_t now = steadyMs();
        auto network = _networkOrder.begin();
        auto account = _networks.at(*network).order.begin();
        double counted = 0;
        // Whose work it counts as: the network's, or one of its owners' addresses'.
        std::string worker = *network;
        Rank least{std::numeric_limits<double>::infinity(), 0, 0, 0, kCheckFirst};
        const auto rankAs = [&](const Rank& rank, std::deque<std::string>::iterator candidate,
                                std::deque<std::string>::iterator name, std::string key) {
            if (ranksAhead(rank, least, _isCheckChosenLast)) {
                network = candidate;
                account = name;
                least = rank;
                counted = std::get<2>(rank);
                worker = std::move(key);
            }
        };
        for (auto candidate = _networkOrder.begin(); candidate != _networkOrder.end(); ++candidate) {
            Turns& turns = _networks.at(*candidate);
            const auto isCheap = [&](const std::string& name) {
                return turns.tasks.at(name).front().isCheck &&
                       costOf(accountKey(*candidate, name), now) < kWrongPasswordsForgiven;
            };
            // A network's owners' addresses that have not guessed wrong lately each take their turns as a network of
            // their own would, with their own places and work: one of them is not put behind the others' failures,
            // nor their waits. Those that have share the turns of one network, the first of them in turn, so that a
            // crowd of the network's addresses, each with accounts of its own, takes no more than that and one turn
            // of each that does not guess. Of those that have not, the turn that the first of them has, counted as its
            // work, goes to the one whose tries held places least lately: an address that comes now and then goes
            // ahead of as many as a /24 has that each keep a try waiting at all times, not behind a turn of each, and
            // the turns that they take beside other networks are as many as before.
            if (turns.isOwners) {
                auto failed = turns.order.end();
                auto leastHeld = turns.order.end();
                // How long its tries held places, and then its rank as a network of its own.
                std::pair<double, Rank> leastHeldFor;
                Rank first{std::numeric_limits<double>::infinity(), 0, 0, 0, kCheckFirst};
                std::string firstKey;
                for (auto name = turns.order.begin(); name != turns.order.end(); ++name) {
                    if (!isCheap(*name)) {
                        if (failed == turns.order.end())
                            failed = name;
                        continue;
                    }
                    const std::string key = accountKey(*candidate, *name);
                    const double own = fadedCount(_work, key, now);
                    const auto floor = turns.floors.find(*name);
                    const Rank rank{0, turns.tasks.at(*name).size(),
                                    std::max(own, floor == turns.floors.end() ? 0 : fade(floor->second, now)), own,
                                    compareCounts(own, 0) == 0 ? kCheckOfOwnerWithNoWork : kCheckFirst};
                    if (ranksAhead(rank, first, _isCheckChosenLast)) {
                        first = rank;
                        firstKey = key;
                    }
                    std::pair held{heldBy(key, turns.tasks.at(*name), now), rank};
                    if (leastHeld == turns.order.end() || held < leastHeldFor) {
                        leastHeld = name;
                        leastHeldFor = std::move(held);
                    }
                }
                if (leastHeld != turns.order.end())
                    rankAs(first, candidate, leastHeld, std::move(firstKey));
                if (failed != turns.order.end()) {
                    const double guessed = costOf(*candidate, now);
                    const double own = fadedCount(_work, *candidate, now);
                    rankAs({guessed < kWrongPasswordsForgiven ? 0 : guessed, turns.waiting,
                            std::max(own, fade(turns.floor, now)), own, kNewAccount},
                           candidate, failed, *candidate);
                }
                continue;
            }
            auto cheap = std::ranges::find_if(turns.order, isCheap);
            if (cheap == turns.order.end())
                cheap = std::ranges::find_if(
                    turns.order, [&](const std::string& name) { return !turns.tasks.at(name).front().isCheck; });
            if (cheap == turns.order.end())
                continue;
            const double guessed = costOf(*candidate, now);
            const double own = fadedCount(_work, *candidate, now);
            rankAs({guessed < kWrongPasswordsForgiven ? 0 : guessed, turns.waiting,
                    std::max(own, fade(turns.floor, now)), own, isCheap(*cheap) ? kCheckFirst : kNewAccount},
                   candidate, cheap, *candidate);
        }
        const std::string name = std::move(*network);
        _networkOrder.erase(network);
        Turns& turns = _networks.at(name);
        noteWork(worker, counted, now);
        // A new account's hash is also work for the address that makes it, as the account's owner: as many addresses
        // as sign in at the accounts that they made a moment ago have each had a turn, and go after a newcomer who has
        // had none, not level with it.
        if (const std::string& maker = turns.tasks.at(*account).front().ownersWork; !maker.empty())
            noteWork(maker, counted, now);
        noteHeld(name, turns, *account, turns.tasks.at(*account).front(), now);
        Task task = takeNext(turns, account);
        if (std::get<4>(least) != kCheckOfOwnerWithNoWork)
            _isCheckChosenLast = task.isCheck;
        --_waiting;
        if (turns.waiting == 0)
            _networks.erase(name);
        else
            _networkOrder.push_back(name);
        lock.unlock();
        task.run();
    }
}

PasswordHasher::Task PasswordHasher::takeNext(Turns& turns, std::deque<std::string>::iterator account)
{
    const std::string name = std::move(*account);
    turns.order.erase(account);
    const auto tasks = turns.tasks.find(name);
    Task task = std::move(tasks->second.front());
    tasks->second.pop_front();
    if (tasks->second.empty()) {
        turns.tasks.erase(tasks);
        turns.floors.erase(name);
    } else
        turns.order.push_back(name);
    --turns.waiting;
    return task;
}

double PasswordHasher::fadedCount(std::unordered_map<std::string, Costs>& counts, const std::string& key, int64_t nowMs)
{
    const auto entry = counts.find(key);
    return entry == counts.end() ? 0 : fade(entry->second, nowMs);
}

double PasswordHasher::fade(Costs& costs, int64_t nowMs)
{
    costs.count *= std::exp2(-static_cast<double>(std::max<int64_t>(nowMs - costs.asOfMs, 0)) / kCostHalfLifeMs);
    costs.asOfMs = nowMs;
    return costs.count;
}

void PasswordHasher::forgetCosts(const Source& source)
{
    const std::lock_guard lock(_mutex);
    _costs.erase(accountKey(source.network, holderOf(source)));
}

void PasswordHasher::noteCost(const Source& source)
{
    const std::lock_guard lock(_mutex);
    const int64_t now = steadyMs();
    sweep(_costs, now);
    for (const std::string& key : {source.network, accountKey(source.network, holderOf(source))}) {
        costOf(key, now);
        Costs& costs = _costs[key];
        costs.count += 1;
        costs.asOfMs = now;
    }
}

void PasswordHasher::noteWork(const std::string& network, double counted, int64_t nowMs)
{
    fade(_pace, nowMs);
    _pace.count = std::max(_pace.count, counted);
    sweep(_work, nowMs);
    Costs& work = _work[network];
    fade(work, nowMs);
    work.count = std::max(work.count, counted) + 1;
}

double PasswordHasher::heldBy(const std::string& key, const std::deque<Task>& tasks, int64_t nowMs)
{
    const double waited = tasks.empty() ? 0 : waitedMs(tasks.front().queuedAtMs, nowMs);
    return fadedCount(_held, key, nowMs) + waited;
}

void PasswordHasher::noteHeld(const std::string& network, const Turns& turns, const std::string& address,
                              const Task& task, int64_t nowMs)
{
    if (turns.isOwners)
        noteHeld(network, address, waitedMs(task.queuedAtMs, nowMs), nowMs);
}

void PasswordHasher::noteHeld(const std::string& network, const std::string& address, double ms, int64_t nowMs)
{
    sweep(_held, nowMs);
    const std::string key = accountKey(network, address);
    fadedCount(_held, key, nowMs);
    Costs& held = _held[key];
    held.count += ms;
    held.asOfMs = nowMs;
}

void PasswordHasher::sweep(std::unordered_map<std::string, Costs>& counts, int64_t nowMs)
{
    if (counts.size() <= kSweepCostsAbove)
        return;
    for (auto entry = counts.begin(); entry != counts.end();)
        entry = fade(entry->second, nowMs) < kForgottenBelow ? counts.erase(entry) : std::next(entry);
}

} // namespace service
