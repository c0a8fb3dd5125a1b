/*
 * Runs the game's side of a relay session as a state machine, from connecting and choosing a
 * region to joining and leaving rooms. Requests go out at once over the app's connection, but what
 * comes back waits in a Mailbox until `service` passes it on, so the listener hears nothing unless
 * `service` keeps being called. Each `Client::take` checks the state first and drops news that no
 * longer fits it. `startOver` leads back to the beginning: it leaves the room, forgets it and
 * replaces the mailbox, and with it whatever was still queued.
 */
#include "platform/relay/Client.h"

#include "platform/cloud/App.h"
#include "platform/cloud/Connection.h"

#include <algorithm>
#include <deque>

namespace ExitGames::LoadBalancing {

using Common::Hashtable;
using Common::Object;
using firebase::Variant;
using namespace protocol;

namespace {

constexpr const char* kCluster = "default";
// A room property of our own. No encoded object looks like this, so it cannot meet one of the game's.
constexpr const char* kEditionKey = "edition";

int codeOf(RelayError error)
{
    return static_cast<int>(error);
}

// The relay only compares properties, so keys and values go to it in their encoded form.
Variant toProperties(const Hashtable& table, const std::string& edition)
{
    // `join` sends both the room's properties and the filter through here, so the edition is part
    // of each comparison.
    Variant::Map properties{{kEditionKey, edition}};
    for (const auto& [key, value] : table.entries())
        properties[key.encode()] = value.encode();
    return properties;
}

Hashtable fromProperties(const Variant& properties)
{
    Hashtable table;
    for (const auto& [encodedKey, encodedValue] : properties.map()) {
        const auto key = Object::decode(encodedKey.text());
        const auto value = Object::decode(encodedValue.text());
        // The edition's own entry drops out here, as its key is no encoded object, and so does
        // anything else that cannot be decoded.
        if (key && value)
            table.put(*key, *value);
    }
    return table;
}

} // namespace

// What has happened since the last `service`, in order. Each connect has its own, so nothing stale is ever told.
class Client::Mailbox final : public cloud::RelayObserver {
public:
    explicit Mailbox(Client& client) : _client(client) {}

    void add(std::function<void()> news) { _news.push_back(std::move(news)); }

    void addGreeting(const Answer& answer)
    {
        // Set when the answer arrives, not when it is told, so that messages close behind it are
        // queued even if `service` has not run in between.
        _isGreeted = true;
        add([this, answer] { _client.onGreeted(answer); });
    }

    void onRelayMessage(Reply message) override
    {
        // What comes before the greeting was meant for an earlier connect.
        if (!_isGreeted)
            return;
        add([this, message = std::move(message)] {
            const auto take = [&]<class Body>(const Body& body) {
                // The visitor has to compile for every kind of body. Answers are passed over; the
                // one to the hello comes through the callback given to `send`.
                if constexpr (!std::is_same_v<Body, Answer>)
                    _client.take(body);
            };
            std::visit(take, message.body);
        });
    }

    void onLinkLost() override
    {
        // Until the greeting, a failed link shows as an answer of ConnectionFailed, which
        // `onGreeted` handles.
        if (_isGreeted)
            add([this] { _client.onLinkLost(codeOf(RelayError::ConnectionLost)); });
    }

    bool tellNext()
    {
        if (_news.empty())
            return false;
        // Taken off the queue before it runs, because it may queue more news or call `service`
        // again, which must not find it a second time.
        const std::function<void()> news = std::move(_news.front());
        _news.pop_front();
        news();
        return true;
    }

private:
    Client& _client;
    bool _isGreeted = false;
    std::deque<std::function<void()>> _news;
};

Client::Client(Listener& listener, const JString& applicationId, const JString& applicationVersion)
    : _listener(listener), _edition(applicationId + ' ' + applicationVersion),
      _mailbox(std::make_shared<Mailbox>(*this))
{
    _logger.setListener(listener);
}

Client::~Client()
{
    // Tells the relay that the player leaves, if in a room or on the way into one, but calls no
    // listener.
    startOver(ClientState::Disconnected);
}

cloud::Connection* Client::connection() const
{
    // Looked up afresh on each call and null while there is no app, so callers have to test it.
    firebase::App* app = _app ? _app : firebase::App::GetInstance();
    return app ? &app->connection() : nullptr;
}

void Client::service(bool dispatchIncomingCommands)
{
    // A callback may start over; what comes of that waits for the next call.
    const std::shared_ptr<Mailbox> mailbox = _mailbox;
    // The local pointer keeps the mailbox alive while one of its functions runs, even if that
    // function replaces `_mailbox`. Without `dispatchIncomingCommands` the news simply stays
    // queued.
    while (dispatchIncomingCommands && mailbox == _mailbox && mailbox->tellNext()) {
    }
}

void Client::startOver(ClientState state)
{
    // This depends on the old state, so it comes before `_state` changes. Joining counts as well,
    // since the relay may already have let the player in; a client that is Leaving has sent its
    // request before.
    if ((_state == ClientState::Joining || _state == ClientState::Joined) && connection())
        connection()->sendNow(LeaveRoom{});
    forgetRoom();
    _offeredRegion.clear();
    _mailbox = std::make_shared<Mailbox>(*this);
    _state = state;
}

void Client::forgetRoom()
{
    _room = MutableRoom(*this);
    _localNumber = -1;
}

bool Client::connect(const AuthenticationValues& authentication, const JString& userName)
{
    startOver(ClientState::Connecting);
    _userId = authentication.getUserID();
    _userName = userName;
    if (!connection()) {
        // Even this failure is told by the next `service` rather than from within the call, which
        // is why the answer is true.
        _mailbox->add([this] { onLinkLost(codeOf(RelayError::ConnectionFailed)); });
        return true;
    }
    // The observer has to be the mailbox that `startOver` has just made, and it is set before the
    // hello goes out.
    connection()->setRelayObserver(_mailbox);
    // Held weakly, so that a pending answer does not keep an abandoned mailbox alive; if the
    // mailbox is gone, the answer is dropped.
    connection()->send(RelayHello{}, [addressee = std::weak_ptr(_mailbox)](const Answer& answer) {
        if (const auto mailbox = addressee.lock())
            mailbox->addGreeting(answer);
    });
    return true;
}

bool Client::connect(const AuthenticationValues& authentication, const JString& userName, const JString& serverAddress,
                     int serverType)
{
    // Any other address or type gives false before anything is started over.
    return serverAddress == M_NAMESERVER && serverType == 0 && connect(authentication, userName);
}

void Client::onGreeted(const Answer& answer)
{
    if (answer.error == codeOf(RelayError::ConnectionFailed))
        return onLinkLost(answer.error);
    if (answer.error != 0) {
        // Comes before the listener is told, so that a `connect` made inside the callback is not
        // undone. The `disconnectReturn` follows by way of the new mailbox.
        disconnect();
        return _listener.connectReturn(answer.error, answer.message, {}, {});
    }
    // The relay's id replaces the one given to `connect`. The state stays Connecting until the
    // game picks the region.
    _userId = answer.value.child("uid").text();
    _offeredRegion = answer.value.child("region").text();
    _listener.onAvailableRegions({_offeredRegion}, {kCluster});
}

bool Client::selectRegion(const JString& region)
{
    if (_offeredRegion.empty() || region != _offeredRegion)
        return false;
    // Taking the offer out makes a second call answer false. The state turns to Connected only
    // when `service` tells the news, so a join before that is refused.
    _mailbox->add([this, region = std::exchange(_offeredRegion, {})] {
        _state = ClientState::Connected;
        _listener.connectReturn(0, {}, region, kCluster);
    });
    return true;
}

void Client::disconnect()
{
    startOver(ClientState::Disconnecting);
    // Queued after `startOver`, as the mailbox from before it is no longer read.
    _mailbox->add([this] {
        _state = ClientState::Disconnected;
        _listener.disconnectReturn();
    });
}

void Client::onLinkLost(int errorCode)
{
    // The state is final before the listener hears of the loss, so it may connect again from its
    // callback.
    startOver(ClientState::Disconnected);
    _logger.log(Common::DebugLevel::Errors,
                "no link to the relay: " + (connection() ? connection()->lastLinkError() : ""));
    _listener.connectionErrorReturn(errorCode);
}

bool Client::opCreateRoom(const JString& name, const RoomOptions& options)
{
    return join(JoinMode::Create, name, options, {});
}

bool Client::opJoinOrCreateRoom(const JString& name, const RoomOptions& options)
{
    return join(JoinMode::JoinOrCreate, name, options, {});
}

bool Client::opJoinRandomOrCreateRoom(const JString& name, const RoomOptions& options, const Hashtable& filter)
{
    return join(JoinMode::RandomOrCreate, name, options, filter);
}

bool Client::opJoinRandomRoom(const Hashtable& filter)
{
    return join(JoinMode::Random, {}, {}, filter);
}

bool Client::opJoinRoom(const JString& name, bool rejoin)
{
    return join(rejoin ? JoinMode::Rejoin : JoinMode::Join, name, {}, {});
}

bool Client::join(JoinMode mode, const JString& name, const RoomOptions& options, const Hashtable& filter)
{
    // Changing rooms needs no wait: the leave request goes out first and the join right behind it.
    // The RoomLeft that answers the first then finds the state Joining and is ignored, so the
    // listener gets no `leaveRoomReturn`.
    if (_state == ClientState::Joined)
        opLeaveRoom();
    else if (_state != ClientState::Connected)
        return false;

    const RoomSettings settings{options.isOpen,       options.isVisible,
                                options.maxPlayers,   options.playerTtl,
                                options.emptyRoomTtl, toProperties(options.customRoomProperties, _edition)};
    if (!connection() ||
        !connection()->sendNow(JoinRoom{mode, name, _userName, settings, toProperties(filter, _edition)}))
        return false;
    // The old room is forgotten only once the request has gone out, and `_joinMode` is kept to
    // choose the callback for the answer.
    forgetRoom();
    _joinMode = mode;
    _state = ClientState::Joining;
    return true;
}

void Client::take(const RoomEntered& entered)
{
    if (_state != ClientState::Joining)
        return;
    const RoomSettings& settings = entered.settings;
    _state = ClientState::Joined;
    _localNumber = entered.actor;
    _room._name = entered.roomName;
    _room._master = entered.master;
    // Filled by position: here visible comes before open, while the RoomSettings in `join` take
    // open first. Swapping them would compile without complaint.
    _room._options = {settings.isVisible,   settings.isOpen,         settings.maxPlayers,
                      settings.playerTtlMs, settings.emptyRoomTtlMs, fromProperties(settings.properties)};
    for (const Actor& actor : entered.actors)
        _room._players[actor.number] = {actor.number, actor.name, actor.uid};

    returnFromJoin(0, {});
    // The listener may have left or disconnected in the callback just made, and then must not be
    // told that it joined.
    if (_state == ClientState::Joined)
        _listener.joinRoomEventAction(_localNumber, _room.getPlayerNumbers(), getLocalPlayer());
}

void Client::take(const JoinRefused& refused)
{
    if (_state != ClientState::Joining)
        return;
    // Set before the callback, so that the listener can try another room from within it.
    _state = ClientState::Connected;
    returnFromJoin(codeOf(refused.error), refused.message);
}

void Client::returnFromJoin(int errorCode, const JString& errorString)
{
    // Stands for both Join and Rejoin. After a refusal the number passed on is -1 and the
    // properties are empty, as `join` has forgotten the room.
    auto callback = &Listener::joinRoomReturn;
    if (_joinMode == JoinMode::Create)
        callback = &Listener::createRoomReturn;
    else if (_joinMode == JoinMode::JoinOrCreate)
        callback = &Listener::joinOrCreateRoomReturn;
    else if (_joinMode == JoinMode::Random)
        callback = &Listener::joinRandomRoomReturn;
    else if (_joinMode == JoinMode::RandomOrCreate)
        callback = &Listener::joinRandomOrCreateRoomReturn;
    // A copy, because the listener may leave the room.
    (_listener.*callback)(_localNumber, Hashtable(_room.getCustomProperties()), {}, errorCode, errorString);
}

bool Client::opLeaveRoom(bool willComeBack)
{
    if (!sendInRoom({.body = LeaveRoom{willComeBack}}))
        return false;
    // The room's data stays until the relay confirms with RoomLeft, but events that arrive
    // meanwhile are dropped.
    _state = ClientState::Leaving;
    return true;
}

void Client::take(const RoomLeft&)
{
    if (_state != ClientState::Leaving)
        return;
    _state = ClientState::Connected;
    // Done before the callback, from which the listener may already join the next room.
    forgetRoom();
    _listener.leaveRoomReturn(0, {});
}

void Client::take(const Actor& newcomer)
{
    if (_state != ClientState::Joined)
        return;
    // A copy of its own rather than a reference into the room, which the listener may cause to be
    // forgotten during the callback.
    const Player player(newcomer.number, newcomer.name, newcomer.uid);
    _room._players[newcomer.number] = player;
    _listener.joinRoomEventAction(newcomer.number, _room.getPlayerNumbers(), player);
}

void Client::take(const ActorLeft& left)
{
    if (_state != ClientState::Joined)
        return;
    _room._players.erase(left.actor);
    // If player 1 was master and the relay now names 2, the listener gets (2, 1); if the master
    // stays the same, it gets no such call.
    if (const int oldMaster = std::exchange(_room._master, left.master); oldMaster != left.master)
        _listener.onMasterClientChanged(left.master, oldMaster);
    if (_state == ClientState::Joined)
        _listener.leaveRoomEventAction(left.actor, left.willComeBack);
}

void Client::take(const RoomSwitch& roomSwitch)
{
    // Changes the room's data quietly; no callback goes with it.
    if (_state == ClientState::Joined)
        (roomSwitch.which == RoomSwitch::Which::Open ? _room._options.isOpen : _room._options.isVisible) =
            roomSwitch.isOn;
}

bool Client::sendInRoom(Request request)
{
    if (_state != ClientState::Joined || !connection() || !connection()->isConnected())
        return false;
    if (connection()->sendNow(std::move(request.body)))
        return true;
    // Only a request that the connection would not take is reported, at the next `service`. Not
    // being in a room, or having no link, just gives false.
    _mailbox->add([this] { _listener.clientErrorReturn(codeOf(RelayError::InvalidOperation)); });
    return false;
}

bool Client::opRaiseEvent(bool, const Object& content, uint8_t eventCode, const RaiseEventOptions& options)
{
    return sendInRoom({.body = RoomEvent{_localNumber, eventCode, false, options.targetPlayers, content.encode()}});
}

int Client::sendDirect(const Object& message, const Common::JVector<int>& targets, bool fallbackToRelay)
{
    // Direct messages travel through the relay too, marked by the `true`, so without the fallback
    // nothing is sent and the count is 0.
    if (!fallbackToRelay || !sendInRoom({.body = RoomEvent{_localNumber, 0, true, targets, message.encode()}}))
        return 0;
    // No targets means everyone else. In a room of 1, 2 and 3, player 1 gets 2 for an empty list,
    // and 1 for the targets 2 and 9, as 9 is not there.
    const auto isTarget = [&](int number) {
        return number != _localNumber && (targets.empty() || std::ranges::find(targets, number) != targets.end());
    };
    return static_cast<int>(std::ranges::count_if(_room.getPlayerNumbers(), isTarget));
}

void Client::take(const RoomEvent& event)
{
    if (_state != ClientState::Joined)
        return;
    const std::optional<Object> content = Object::decode(event.content);
    // Content that cannot be decoded costs only this event: the listener is warned and the player
    // stays in the room.
    if (!content)
        _listener.warningReturn(codeOf(RelayError::InvalidOperation));
    else if (event.isDirect)
        _listener.onDirectMessage(*content, event.sender, true);
    else
        _listener.customEventAction(event.sender, event.code, *content);
}

} // namespace ExitGames::LoadBalancing
