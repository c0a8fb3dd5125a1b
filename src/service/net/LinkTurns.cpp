#include "service/net/LinkTurns.h"

#include <boost/asio/post.hpp>

#include <algorithm>
#include <utility>

namespace service {

namespace {

template <class T>
void eraseFrom(std::deque<T*>& items, T* item)
{
    if (const auto found = std::ranges::find(items, item); found != items.end())
        items.erase(found);
}

} // namespace

void LinkTurns::enter(const Place& place)
{
    Network& network = _networks[place.network];
    ++network.links;
    ++network.addresses[place.address].links;
}

void LinkTurns::leave(const Place& place)
{
    end(place);
    takeOut(place);
    const auto network = _networks.find(place.network);
    if (network == _networks.end())
        return;
    if (const auto address = network->second.addresses.find(place.address);
        address != network->second.addresses.end() && --address->second.links <= 0)
        network->second.addresses.erase(address);
    if (--network->second.links <= 0)
        _networks.erase(network);
}

void LinkTurns::excuse(const Place& place)
{
    if (std::optional<Handler> handler = takeOut(place))
        boost::asio::post(_executor, std::move(*handler));
}

std::optional<LinkTurns::Handler> LinkTurns::takeOut(const Place& place)
{
    const auto network = _networks.find(place.network);
    if (network == _networks.end())
        return std::nullopt;
    const auto address = network->second.addresses.find(place.address);
    if (address == network->second.addresses.end())
        return std::nullopt;
    std::list<Waiter>& waiting = address->second.waiting;
    const auto waiter = std::ranges::find(waiting, place.link, &Waiter::link);
    if (waiter == waiting.end())
        return std::nullopt;
    Handler handler = std::move(waiter->handler);
    waiting.erase(waiter);
    if (waiting.empty())
        eraseFrom(network->second.waiting, &address->second);
    if (network->second.waiting.empty()) {
        eraseFrom(_newlyWaiting, &network->second);
        eraseFrom(_waiting, &network->second);
    }
    return handler;
}

void LinkTurns::wait(const Place& place, Handler handler)
{
    Network& network = _networks[place.network];
    Address& address = network.addresses[place.address];
    if (address.waiting.empty()) {
        if (network.waiting.empty())
            _newlyWaiting.push_back(&network);
        network.waiting.push_back(&address);
    }
    address.waiting.push_back({place.link, std::move(handler)});
    giveNext();
}

void LinkTurns::end(const Place& place)
{
    if (_turn != place.link)
        return;
    _turn.reset();
    giveNext();
}

bool LinkTurns::asksForMore(const Network& network)
{
    return network.waiting.size() > 1 || network.waiting.front()->waiting.size() > 1;
}

void LinkTurns::giveNext()
{
    if (_turn || (_newlyWaiting.empty() && _waiting.empty()))
        return;
    // Those newly waiting and the rotation take turns about, so that networks whose waiting empties and fills again
    // and again cannot hold the rotation back for as long as they keep it up.
    const auto isNewlyNext = [this] { return !_newlyWaiting.empty() && (_waiting.empty() || !_wasNewlyLast); };
    // A network newly waiting that asks for more than one turn by the time that its first comes takes its place at the
    // back of the rotation instead: many networks whose links all ask at once would otherwise each go ahead of a
    // newcomer that asks a moment after them, which would wait for a turn of the rotation for each of them as well.
    while (_isManyAtOnceInRotation && isNewlyNext() && asksForMore(*_newlyWaiting.front())) {
        _waiting.push_back(_newlyWaiting.front());
        _newlyWaiting.pop_front();
    }
    const bool isNewlyFirst = isNewlyNext();
    _wasNewlyLast = isNewlyFirst;
    std::deque<Network*>& first = isNewlyFirst ? _newlyWaiting : _waiting;
    Network* network = first.front();
    first.pop_front();
    Address* address = network->waiting.front();
    network->waiting.pop_front();
    Waiter waiter = std::move(address->waiting.front());
    address->waiting.pop_front();
    if (!address->waiting.empty())
        network->waiting.push_back(address);
    if (!network->waiting.empty())
        _waiting.push_back(network);
    _turn = waiter.link;
    begin(std::move(waiter.handler));
}

void LinkTurns::begin(Handler handler)
{
    // A turn given while the run's next is still to start (its link ended it, or left, before it began) has a handler
    // of its own after the run, so that turns still begin in the order in which they were given.
    if (_isRunning && _turnsLeftInRun > 0 && !_nextInRun && std::chrono::steady_clock::now() < _runEnds) {
        --_turnsLeftInRun;
        _nextInRun.emplace(std::move(handler));
        return;
    }
    boost::asio::post(_executor, [this, handler = std::move(handler)]() mutable { run(std::move(handler)); });
}

void LinkTurns::run(Handler handler)
{
    // Turns run one after another here, never one within another: a turn that ends within its handler leaves the next
    // to start once that handler returns.
    class Run {
    public:
        explicit Run(LinkTurns& turns) : _turns(turns)
        {
            _turns._isRunning = true;
            _turns._turnsLeftInRun = _turns._maxTurnsInARun - 1;
            _turns._runEnds = std::chrono::steady_clock::now() + _turns._maxRunTime;
        }
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;
        // Also where a turn's handler throws: the turn given next still begins, in a handler of its own.
        ~Run()
        {
            _turns._isRunning = false;
            if (std::optional<Handler> next = std::exchange(_turns._nextInRun, std::nullopt))
                _turns.begin(std::move(*next));
        }

    private:
        LinkTurns& _turns;
    };
    const Run running(*this);
    std::optional<Handler> next(std::move(handler));
    while (next) {
        Handler turn = std::move(*next);
        next.reset();
        std::move(turn)();
        next = std::exchange(_nextInRun, std::nullopt);
    }
}

} // namespace service
