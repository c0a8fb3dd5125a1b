#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace service {

// Hashes and checks passwords with Argon2id. That is slow on purpose, so it has threads of its own, on which the
// callbacks run. Work is shared between networks, and within a network between the accounts that it is for (or the
// addresses that make them): each takes its turn. A check for an account at which its network has not guessed wrong
// lately, and a new account, go ahead of the rest, from the networks that guessed least first, then from those with
// least waiting, then from those that the hasher has worked for least lately, a check and a new account by turns (but
// one of an owners' address that it has not worked for lately as an owner after it), so that an owner who signs in with
// the right password goes ahead of guesses at any account and of a run of new accounts, and a newcomer ahead of
// guesses and of many networks' right passwords, and of owners' addresses that have had no more than it. Networks that
// keep one check waiting at all times have each had more of the hasher than one that comes now and then, and so go
// after it, not as equal turns; a network that comes counts as worked for no less than the one served last, so that one
// that had the most waits for no more than a turn of each that comes new. An operation answers false, and never calls
// back, when its network has too many waiting already and it takes no place as below. When all places are taken, a
// newcomer takes the newest place of the network holding the most, which is told by `dropped`, unless its own network
// holds the most. When its network has no more room, a newcomer account (or address) with nothing waiting takes the
// newest place of the account of its network holding the most, which is told so too, or, where each holds one, of the
// one that failed most lately, if it failed more, so that a crowd of one network cannot keep out its own owner. The
// owners of a network, each at an account that it signed in to from there, wait together, but each of their addresses
// has a place while it has none waiting and no other network waits (once one does, their places past the network's 32
// give way), and, while it has not guessed wrong lately, takes its turns as a network of its own would; those that have
// share the turns of one network. Among those that have not, the one whose tries held places least lately (each try
// counting for a few milliseconds besides its wait) takes the turn, and, where all of the network's places are held,
// one whose tries held them more than twice as long gives its place to a newcomer: an owner who comes now and then goes
// ahead of, and is not kept out by, as many addresses as a /24 has that each keep a try waiting at their own accounts
// at all times. An address holds its places and turns however many accounts it has made, so that free accounts do not
// multiply its share, and the hash of each counts as its own work as that account's owner: addresses that sign in at
// the accounts that they made a moment ago have had a turn each, and go after a newcomer who has had none, not level
// with it.
class PasswordHasher {
public:
    // Who a piece of work is for.
    struct Source {
        std::string network;
        // The e-mail address to check, or the address that makes an account.
        std::string account;
        // Whether it is the owners' of the network, each at an account that it has signed in to: the wrong passwords
        // of each of their addresses are its own, and are not forgotten when one of them is right, so that an owner
        // waits behind none that failed more, and takes the place of one that did.
        bool isOwners = false;
        // Of the owners', the address that the try comes from, which holds the places and takes the turns of all the
        // accounts that it has signed in to.
        std::string address = {};
        // Of a new account's hash, the network under which the owners' tries of the address that makes it wait, each
        // address taking its turns by its own work: the address is the account's owner from then on, and the hash
        // counts as its work there too.
        std::string ownersNetwork = {};
    };

    PasswordHasher();
    ~PasswordHasher() { stop(); }

    // The hash is empty if there was no memory to compute it.
    bool hash(const Source& source, std::string password, std::function<void(std::string hash)> done,
              std::function<void()> dropped);
    bool verify(const Source& source, std::string password, std::string hash, std::function<void(bool matches)> done,
                std::function<void()> dropped);

    // Drops what is waiting.
    void stop();

private:
    struct Task {
        std::function<void()> run;
        std::function<void()> dropped;
        bool isCheck;
        int64_t queuedAtMs = 0;
        // Of a new account's hash, the key of its maker's work as the account's owner.
        std::string ownersWork = {};
    };
    // A count that fades by half every so often: failed checks from a network, and of an account from a network; and
    // the work done for a network.
    struct Costs {
        double count = 0;
        int64_t asOfMs = 0;
    };
    // Sources with work, in the order of their turns, and the work of each: accounts (or addresses that make them),
    // or of the owners, their addresses.
    struct Turns {
        std::deque<std::string> order;
        std::unordered_map<std::string, std::deque<Task>> tasks;
        size_t waiting = 0;
        // The work that it counts as done for it at least: as much as for the network served last when it came.
        Costs floor;
        // Whether these are the network's owners, each of whose addresses takes its turns as a network would while it
        // has not failed lately, and the floor of each of those.
        bool isOwners = false;
        std::unordered_map<std::string, Costs> floors;
    };

    // What holds its places and takes its turns within its network: its account, or of the owners', its address.
    static const std::string& holderOf(const Source& source)
    {
        return source.isOwners ? source.address : source.account;
    }
    bool post(const Source& source, Task task);
    // Makes room for one more by dropping the newest task of the network holding the most, if that is not `network`,
    // of its account holding the most, and of those the one that failed most lately.
    bool makeRoomFor(const std::string& network, std::vector<Task>& dropped);
    // Where its network has no more room, makes room for an account (or address) with nothing waiting by dropping the
    // newest task of the account of that network holding the most, if it holds more than one, or else of the one that
    // failed most lately, if that failed more than the newcomer, or else, of the owners', of the address whose tries
    // held places longest lately, if more than twice as long as the newcomer's.
    bool makeRoomInNetworkFor(const Source& source, std::vector<Task>& dropped);
    // While a network other than `network` waits, drops the newest tasks of each network's owners past its 32, of the
    // address holding the most, then of the one that failed most lately, then of the one whose tries held places
    // longest lately.
    void shedOwnersPastShare(const std::string& network, std::vector<Task>& dropped);
    void dropNewest(const std::string& network, Turns& turns,
                    std::unordered_map<std::string, std::deque<Task>>::iterator account, std::vector<Task>& dropped);
    // Of an owners' address, how long its tries held places lately, counting the wait of the oldest of `tasks`, its
    // own that wait.
    double heldBy(const std::string& key, const std::deque<Task>& tasks, int64_t nowMs);
    // Of an owners' address, counts how long a try of it waited, once it is taken or dropped.
    void noteHeld(const std::string& network, const Turns& turns, const std::string& address, const Task& task,
                  int64_t nowMs);
    void noteHeld(const std::string& network, const std::string& address, double ms, int64_t nowMs);
    void work();
    // Takes the next task of the account, which has its turn.
    Task takeNext(Turns& turns, std::deque<std::string>::iterator account);
    void noteCost(const Source& source);
    // The right password from there.
    void forgetCosts(const Source& source);
    double costOf(const std::string& key, int64_t nowMs) { return fadedCount(_costs, key, nowMs); }
    // Counts one piece of work for the network, which is about to be done, and which was chosen counting `counted`.
    void noteWork(const std::string& network, double counted, int64_t nowMs);
    static double fade(Costs& costs, int64_t nowMs);
    static double fadedCount(std::unordered_map<std::string, Costs>& counts, const std::string& key, int64_t nowMs);
    // Lets go of those nearly forgotten, once there are many.
    static void sweep(std::unordered_map<std::string, Costs>& counts, int64_t nowMs);

    std::mutex _mutex;
    std::condition_variable _wakeUp;
    // Of each network, its accounts' turns.
    std::unordered_map<std::string, Turns> _networks;
    std::deque<std::string> _networkOrder;
    size_t _waiting = 0;
    // By network, and by network and account.
    std::unordered_map<std::string, Costs> _costs;
    // By network: one count, whatever it asks.
    std::unordered_map<std::string, Costs> _work;
    // By network and owners' address: the milliseconds that its tries held a place, and a few for each try.
    std::unordered_map<std::string, Costs> _held;
    // What the network served last counted as worked for, when it was chosen.
    Costs _pace;
    // Whether, of a check and a new account, the hasher chose a check last: where all else is level, a new account goes
    // first then, and a check otherwise.
    bool _isCheckChosenLast = false;
    bool _isStopping = false;
    std::vector<std::thread> _threads;
};

} // namespace service
