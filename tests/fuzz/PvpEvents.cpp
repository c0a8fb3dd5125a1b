// What other players send through the relay, as the game's PvP room takes it in. The input is a stream of the
// relay's messages (see splitMessages) that arrive on the link as a socket would hand them over: the connection reads
// each, the relay client applies it to its room, and the PvP manager to the match, to each player's record and to the
// events that wait for the battle screen. Whatever reads a message or an event's content says the same again when it
// is written out and read back.

#include "Messages.h"
#include "ShippedGame.h"
#include "game/data/GameMode.h"
#include "game/data/RankingType.h"
#include "game/managers/UserInfoManager.h"
#include "game/pvp/NetworkLogic.h"
#include "game/pvp/PhotonInGameLayerDelegate.h"
#include "game/pvp/PhotonManager.h"
#include "game/pvp/PhotonMatchLayerDelegate.h"
#include "game/record/CUserManager.h"
#include "game/record/InGameInfo.h"
#include "game/screens/lobby/GameStart.h"
#include "platform/cloud/App.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/protocol/Messages.h"
#include "platform/protocol/Transport.h"
#include "platform/protocol/Wire.h"
#include "platform/relay/Object.h"

#include <string>

using ExitGames::Common::Object;
using ExitGames::LoadBalancing::ClientState;

namespace {

// Every message is followed by a frame. An empty one stands for no message, but for ten seconds without news.
constexpr float kFrame = 0.1f;
constexpr float kPause = 10;

void checkObject(std::string_view bytes)
{
    const std::optional<Object> object = Object::decode(bytes);
    if (!object)
        return;
    const std::string again = object->encode();
    const std::optional<Object> reread = Object::decode(again);
    FUZZ_REQUIRE(reread && reread->encode() == again);
    (void)object->toString();
}

void checkReply(std::string_view bytes)
{
    protocol::Reply reply;
    try {
        reply = protocol::decodeReply(bytes);
    } catch (const protocol::WireError&) {
        return;
    }
    if (const auto* event = std::get_if<protocol::RoomEvent>(&reply.body))
        checkObject(event->content);
    std::string again;
    try {
        again = protocol::encode(reply);
    } catch (const protocol::WireError&) {
        return;
    }
    FUZZ_REQUIRE(protocol::encode(protocol::decodeReply(again)) == again);
}

// The line to the relay. It opens at once, greets the relay client as the relay does, and takes whatever is sent;
// the fuzzed messages come in on it.
class RelayLine final : public protocol::Transport {
public:
    std::unique_ptr<protocol::Link> connect(std::shared_ptr<protocol::LinkObserver> observer) override
    {
        _observer = observer;
        observer->onOpened();
        return std::make_unique<Link>(std::move(observer));
    }

    void deliver(std::string_view bytes)
    {
        if (const auto observer = _observer.lock())
            observer->onMessage(std::string(bytes));
    }

private:
    class Link final : public protocol::Link {
    public:
        explicit Link(std::shared_ptr<protocol::LinkObserver> observer) : _observer(std::move(observer)) {}

        void send(std::string bytes) override
        {
            const protocol::Request request = protocol::decodeRequest(bytes);
            if (!request.is<protocol::RelayHello>())
                return;
            const firebase::Variant greeting = firebase::Variant::Map{{"region", "kr"}, {"uid", "abc"}};
            protocol::Answer answer = protocol::Answer::success(greeting);
            answer.id = request.id;
            _observer->onMessage(protocol::encode(protocol::Reply{answer}));
        }

    private:
        std::shared_ptr<protocol::LinkObserver> _observer;
    };

    std::weak_ptr<protocol::LinkObserver> _observer;
};

struct MatchPopup final : PhotonMatchLayerDelegate {
    void notifyConnectionFailed() override {}
    void setCancelButtonVisible(bool) override {}
    void setCancelButtonEnabled(bool) override {}
    void gameMatchIsCanceled() override {}
    void matchSuccess() override {}
    void updateRemainedMatchWaitingTime(int) override {}
    void updatePlayerCount(int) override {}
    void startGame() override {}
};

// The battle screen, as far as the match goes: it reports itself loaded, starts the game when the countdown comes,
// and takes the waiting events of every player once a frame.
class BattleScreen final : public PhotonInGameLayerDelegate {
public:
    explicit BattleScreen(PhotonManager& manager) : _manager(manager) {}

    void layerLoadSuccess() override {}
    void startStageCountDown() override { _isCountingDown = true; }
    void showDropPopup() override {}
    void hideDropPopup() override {}
    void victoryByAllPlayerDisconnected() override {}
    void defeatByBan() override {}

    void update()
    {
        if (_manager.getState() == PhotonManagerState::Loading && !std::exchange(_isLoaded, true))
            _manager.loadedInGame(this);
        if (std::exchange(_isCountingDown, false)) {
            _manager.checkInactivePlayers();
            _manager.realGameIsStarted(0);
        }
        for (const auto& [number, player] : _manager.getAllPlayerDatas())
            player->drainEvents([](const PlayerEventData& event) { (void)event.values[0].asInt(); });
        (void)_manager.getRandomOtherPlayerNo();
        (void)_manager.getMyRanking();
    }

private:
    PhotonManager& _manager;
    bool _isLoaded = false;
    bool _isCountingDown = false;
};

void playMatch(const std::vector<std::string_view>& messages)
{
    const auto line = std::make_shared<RelayLine>();
    firebase::App app(line, "");
    firebase::App::Install(&app);
    {
        PhotonManager manager;
        MatchPopup popup;
        BattleScreen screen(manager);
        const auto step = [&](float seconds) {
            app.Update();
            manager.autoUpdate(seconds);
            screen.update();
        };
        // As the lobby's PvP button orders the game.
        GameStart::order(GameMode::Pvp, 1, 0);
        UserInfoManager::getInGameInfo()->pvpScore = userStore().ranking[RankingType::Pvp].score;
        manager.startGameMatch(&popup, PhotonManager::kPlayersPerRoom);
        const auto& client = manager.getNetworkLogic().getLoadBalancingClient();
        for (int frame = 0; frame < 8 && client.getState() != ClientState::Joining; ++frame)
            step(0);
        FUZZ_REQUIRE(client.getState() == ClientState::Joining);
        for (const std::string_view message : messages) {
            if (!message.empty())
                line->deliver(message);
            step(message.empty() ? kPause : kFrame);
        }
    }
    firebase::App::Install(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ShippedGame& game = ShippedGame::get();
    const std::vector<std::string_view> messages = splitMessages(data, size);
    for (const std::string_view message : messages)
        checkReply(message);

    game.logInAsNewPlayer();
    playMatch(messages);
    (void)game.takeMessages();
    engine::resetDiagnostics();
    return 0;
}
