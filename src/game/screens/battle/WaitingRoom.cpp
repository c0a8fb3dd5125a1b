/*
 * Runs the room where PvP players wait for each other to load, and starts the game from it. init
 * collects the slots and fills them through setPlayers; autoUpdate then polls the loading state of
 * the remote players and asks the network manager to recheck at intervals. startCountDown ends
 * those rechecks and begins the countdown, which arms a short start timer. When that timer runs
 * out, the room removes its nodes and posts the start message.
 */
#include "game/screens/battle/WaitingRoom.h"

#include "game/core/CEnv.h"
#include "game/core/CGameStatus.h"
#include "game/core/SceneMessage.h"
#include "game/data/RankingType.h"
#include "game/managers/UserInfoManager.h"
#include "game/pvp/PhotonManager.h"
#include "game/record/CUserManager.h"
#include "game/widgets/NicknameText.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/app/Engine.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/Text.h"

#include <cmath>

using engine::Node;
using engine::ui::ImageView;
using engine::ui::PictureSource;
using engine::ui::Text;

namespace {

// Seconds of frame time: the first recheck comes after 8, the later ones every 2.
constexpr float kFirstRecheck = 8;
constexpr float kRecheckInterval = 2;
// The countdown runs faster than the clock, and the game starts one beat after the 0.
constexpr float kCountdownSpeed = 1.3f;
// Counted in plain frame time, without the countdown's speed factor.
constexpr float kStartDelay = 1.3f;
constexpr const char* kReadyIcon = "common/image/common/icon_state_ok.png";
constexpr const char* kWaitingIcon = "common/image/common/icon_state_bad.png";

// This and setLabel skip a widget that is null, so a missing one costs its display and not the
// room.
void setIcon(ImageView* icon, const char* path)
{
    if (icon)
        icon->setPicture(path, PictureSource::Frame);
}

void setLabel(Text* text, const std::string& value)
{
    if (text)
        text->setText(value);
}

} // namespace

bool WaitingRoom::init(Node* root, LayerInGameVexloDefense* screen)
{
    m_root = root;
    m_screen = screen;
    if (!engine::verify(m_root))
        return false;
    // Stretches the cover node over the whole visible area.
    if (Node* cover = requireChild(m_root, "dummy"))
        cover->setSize(engine::Engine::get().getVisibleRect().size);
    m_recheckTimer = kFirstRecheck;
    m_title = requireChild<Text>(m_root, "text_title");
    for (int i = 0; i < kRowCount; ++i) {
        auto slot = std::make_shared<PlayerInfoUi>();
        slot->row = requireChild(m_root, formatText("player_%d", i));
        slot->stateIcon = requireChild<ImageView>(slot->row, "icon_state");
        slot->stateText = requireChild<Text>(slot->row, "text_state");
        slot->levelText = requireChild<Text>(slot->row, "level_text");
        slot->nicknameText = requireChild<Text>(slot->row, "text_nickname");
        slot->scoreText = requireChild<Text>(slot->row, "text_score");
        m_slots.push_back(std::move(slot));
    }
    m_timeText = requireChild<Text>(m_root, "text_remained_time");
    setLabel(m_timeText, "");
    // Has to follow the loop above, because setPlayers indexes m_slots directly.
    setPlayers();
    m_root->setVisible(true);
    return true;
}

void WaitingRoom::setPlayers()
{
    CUserManager& store = userStore();
    const auto manager = UserInfoManager::getPhotonManager();
    if (gameStatus().offlinePlay) {
        m_shownCount = 1;
        PlayerInfoUi& row = *m_slots[0];
        // Offline, the room has one row, which is ready from the start and takes its figures from
        // the local store.
        row.local = row.ready = true;
        setLabel(row.levelText, std::to_string(store.character.level));
        setLabel(row.nicknameText, shownNickname(store.common.nick));
        setLabel(row.scoreText, std::to_string(store.ranking[RankingType::Pvp].score));
        setLabel(row.stateText, "");
        setIcon(row.stateIcon, kReadyIcon);
    } else {
        const auto& players = manager->getAllPlayerDatas();
        m_shownCount = std::min(static_cast<int>(players.size()), kRowCount);
        engine::verify(players.size() <= kRowCount);
        const auto local = manager->getLocalPlayerData();
        engine::verify(local);
        int i = 0;
        for (const auto& [number, data] : players) {
            if (i >= kRowCount)
                break;
            PlayerInfoUi& row = *m_slots[i++];
            // autoUpdate finds the player's network data again by this number.
            row.player = number;
            row.local = local && number == local->actorNo;
            setLabel(row.scoreText, std::to_string(data->pvpScore));
            // The local player's level and name come from the own store, those of the others from
            // the network data. The local row is ready at once, so autoUpdate passes over it.
            if (row.local) {
                setLabel(row.levelText, std::to_string(store.character.level));
                setLabel(row.nicknameText, shownNickname(store.common.nick));
                setLabel(row.stateText, "");
                setIcon(row.stateIcon, kReadyIcon);
                row.ready = true;
            } else {
                setLabel(row.levelText, std::to_string(data->level));
                setLabel(row.nicknameText, shownNickname(data->nickname));
                setLabel(row.stateText, "0");
                setIcon(row.stateIcon, kWaitingIcon);
                row.ready = false;
            }
        }
    }
    for (int i = m_shownCount; i < kRowCount; ++i) {
        if (m_slots[i]->row)
            m_slots[i]->row->setVisible(false);
    }
    if (m_shownCount < kRowCount)
        shrinkTo(m_shownCount);
}

// The frame loses the height of the rows that are not in use, and what is in it moves down as much.
void WaitingRoom::shrinkTo(int rowsInUse)
{
    Node* background = requireChild(m_root, "bg");
    if (!background || !m_slots[0]->row || !m_slots[1]->row)
        return;
    const float spacing = std::abs(m_slots[1]->row->getPositionY() - m_slots[0]->row->getPositionY());
    // Two unused rows spaced 70 apart take 140 off the height.
    const float lost = spacing * static_cast<float>(kRowCount - rowsInUse);
    engine::Size size = background->getSize();
    size.height -= lost;
    background->setSize(size);
    for (Node* child : background->getChildren())
        child->setPositionY(child->getPositionY() - lost);
    // The countdown stays under the last row, inside the frame.
    if (Node* countdown = m_timeText ? m_timeText->getParent() : nullptr; countdown && countdown != m_root)
        countdown->setPositionY(countdown->getPositionY() + lost);
}

void WaitingRoom::setVisible(bool visible)
{
    if (m_root)
        m_root->setVisible(visible);
}

void WaitingRoom::startCountDown(float time)
{
    // Repeated calls don't restart a running countdown. The time has to be above 0, since
    // autoUpdate counts down, and so reaches the start, just while some is left.
    if (m_counting)
        return;
    m_countTime = time;
    m_counting = true;
    // No displayed second equals -1, so the first value is sure to be drawn.
    m_lastShown = -1;
    // A timer at 0 is off: autoUpdate handles it only while it is positive.
    m_recheckTimer = 0;
}

void WaitingRoom::updateCountDownTime(float time)
{
    // Redraws on a change of the whole second, so 4.9 followed by 4.2 leaves the 4 in place.
    // Negative times are ignored. autoUpdate shares m_lastShown.
    if (time < 0 || static_cast<int>(time) == static_cast<int>(m_lastShown))
        return;
    m_lastShown = time;
    showTime(static_cast<int>(time));
}

void WaitingRoom::showTime(int seconds)
{
    setLabel(m_timeText, uiText("TIME_FULL_FORMAT_SEC", seconds));
}

void WaitingRoom::autoUpdate(float dt)
{
    if (!m_root || !m_root->isVisible())
        return;
    const auto manager = UserInfoManager::getPhotonManager();
    if (m_recheckTimer > 0) {
        m_recheckTimer -= dt;
        if (m_recheckTimer <= 0) {
            m_recheckTimer = kRecheckInterval;
            manager->checkAllPlayerLoadedInGame(true);
        }
    }
    if (m_startTimer > 0) {
        m_startTimer -= dt;
        if (m_startTimer <= 0) {
            // Clearing the root first makes later autoUpdate calls return at the top, so the
            // message goes out once. The return keeps the loop below from writing to labels of the
            // removed tree.
            releaseResources();
            postMessage("START_MULTIPLAY_GAME");
            return;
        }
    }

    for (const auto& slot : m_slots) {
        // Ready is final: such a slot is not looked at again. A negative number marks a slot
        // without a network player.
        if (slot->ready || slot->player < 0)
            continue;
        const auto& players = manager->getAllPlayerDatas();
        const auto found = players.find(slot->player);
        if (found == players.end())
            continue;
        const RealtimePlayerData& data = *found->second;
        if (data.loaded) {
            slot->ready = true;
            setLabel(slot->stateText, "");
            setIcon(slot->stateIcon, kReadyIcon);
        } else if (!data.isPlaying()) {
            setLabel(slot->stateText, "OUT");
            setIcon(slot->stateIcon, kWaitingIcon);
        } else {
            setLabel(slot->stateText, formatText("%d", static_cast<int>(data.loadingProgress)));
        }
    }

    if (m_counting && m_countTime > 0) {
        m_countTime -= dt * kCountdownSpeed;
        // Cutting off the fraction makes 0 appear as soon as less than 1 is left. From 3, that
        // takes 2 / 1.3, about 1.5 seconds, and the game starts 1.3 seconds later.
        const int seconds = static_cast<int>(m_countTime);
        // A frame that jumps past 0 still starts the game.
        if (seconds != static_cast<int>(m_lastShown) || m_countTime <= 0) {
            showTime(std::max(seconds, 0));
            // This branch is entered again when the time itself passes 0, while the start timer is
            // still running; the second condition keeps that from setting it back.
            if (seconds <= 0 && m_startTimer <= 0)
                m_startTimer = kStartDelay;
        }
        m_lastShown = m_countTime;
    }
}

// Can be called again without effect. Afterwards setVisible and autoUpdate do nothing, as both
// test the root.
void WaitingRoom::releaseResources()
{
    if (m_root) {
        m_root->removeFromParent();
        m_root = nullptr;
    }
}
