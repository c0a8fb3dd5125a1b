#pragma once

#include "platform/protocol/Limits.h"

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/async_result.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace service {

// The turns that the links of one network thread take at a kind of its work: handling a message that has come in, say,
// or the costly step of a TLS handshake. One turn is under way at a time. The networks whose links wait take a turn
// each in rotation, and a network that had none waiting goes ahead of that rotation for its first turn, though only
// every other turn, so that networks that stop asking and start again and again cannot hold the rotation back; where
// the turns are set to, only while that turn is all that it asks for: one that asks for more by then takes its place in
// the rotation, so that many networks that ask for many costly turns at once (TLS handshakes whose hellos come whole
// together) do not each go ahead of a newcomer that asks after them; a network's turns go to its addresses in rotation,
// and an address's to its links in the order in which they asked. So the many links of one network together take the
// turns of one network, one that always has a link waiting gives way to those that ask now and then, and an honest
// player's request from a network of its own waits for the turn under way and little more, also when another of its
// links waits too, or where the turns are set so, for a round of the rotation. Turns are not given by what each has
// lately cost: a thread that the machine lets wait makes a turn look costly, and its owner would then wait for very
// many of everyone else's. A turn that ends within the handler that began it gives the next one its start within that
// handler too, once it returns, up to a run of turns that holds the thread for a short time at most: a thread whose
// many links open and close meanwhile would otherwise run all their work between any two turns, and a player's message
// would wait for all of it as many times as there are turns ahead of it. Which link has the next turn is the same
// either way. Used on the thread only.
class LinkTurns {
public:
    // Where a link comes from. It keeps its place from `enter` to `leave`.
    struct Place {
        std::string network;
        std::string address;
        uint64_t link = 0;
    };

    // With `isManyAtOnceInRotation`, a network newly waiting that asks for more than one turn at once waits in the
    // rotation. A run of `maxTurnsInARun` turns at most goes on within one handler, and starts no turn once it has
    // gone on for `maxRunTime`; with 1, each turn has a handler of its own, for turns each so costly that the thread's
    // other work should not wait for several.
    explicit LinkTurns(boost::asio::any_io_executor executor, bool isManyAtOnceInRotation = false,
                       int maxTurnsInARun = protocol::kMaxTurnsInARun,
                       std::chrono::steady_clock::duration maxRunTime = protocol::kMaxRunTime)
        : _executor(std::move(executor)), _isManyAtOnceInRotation(isManyAtOnceInRotation),
          _maxTurnsInARun(std::max(maxTurnsInARun, 1)), _maxRunTime(maxRunTime)
    {
    }

    void enter(const Place& place);
    // Ends its turn, if it has it, or gives up the turn that it waits for.
    void leave(const Place& place);

    // Completes once the link has its turn, which lasts until `end`. A link waits for one turn at a time.
    template <class Token>
    auto take(const Place& place, Token&& token)
    {
        return boost::asio::async_initiate<Token, void()>(
            [this, &place](auto handler) { wait(place, Handler(std::move(handler))); }, token);
    }
    // Ends the link's turn, if it has it.
    void end(const Place& place);
    // Lets a link that waits go on at once without a turn: one that has been hung up on, which only has to find out.
    void excuse(const Place& place);

private:
    using Handler = boost::asio::any_completion_handler<void()>;

    struct Waiter {
        uint64_t link;
        Handler handler;
    };

    struct Address {
        int links = 0;
        // A list, so that taking a link out of the middle moves no other: a handler of this Boost is not safe to
        // move-assign.
        std::list<Waiter> waiting;
    };

    struct Network {
        int links = 0;
        std::unordered_map<std::string, Address> addresses;
        // Those of its addresses whose links wait, in the order of their turns.
        std::deque<Address*> waiting;
    };

    void wait(const Place& place, Handler handler);
    // What the link waits with, taken out of the turns; none if it does not wait.
    std::optional<Handler> takeOut(const Place& place);
    // Gives the next turn, if none is under way and a link waits.
    void giveNext();
    // Whether more than one of the network's links waits.
    static bool asksForMore(const Network& network);
    // Starts the turn that has been given: next in the run under way, if it may go on, or else in a run of its own.
    void begin(Handler handler);
    // Runs the turn and those that follow it within this handler.
    void run(Handler handler);

    boost::asio::any_io_executor _executor;
    const bool _isManyAtOnceInRotation;
    std::unordered_map<std::string, Network> _networks;
    // Those whose links wait, in the order of their turns: those that had none waiting before, and the rest.
    std::deque<Network*> _newlyWaiting;
    std::deque<Network*> _waiting;
    // Whether the last turn went to a network newly waiting.
    bool _wasNewlyLast = false;
    // The link whose turn is under way.
    std::optional<uint64_t> _turn;
    const int _maxTurnsInARun;
    const std::chrono::steady_clock::duration _maxRunTime;
    // While a run goes on: the turns that it may still start, and the one that it starts next.
    bool _isRunning = false;
    int _turnsLeftInRun = 0;
    std::chrono::steady_clock::time_point _runEnds;
    std::optional<Handler> _nextInRun;
};

} // namespace service
