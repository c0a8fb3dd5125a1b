/*
 * Shows the search for PvP opponents and passes the player on to the match. OnEnter resets the
 * popup and plays "show"; when that ends, the Photon manager starts matching with this popup as
 * its listener. Its reports then update the places, the texts and the cancel button, and end in
 * one of two ways: startGame changes the scene, or gameMatchIsCanceled plays "close", after which
 * the popup is hidden.
 */
#include "game/screens/lobby/LayerMatchGame.h"

#include "game/core/CEnv.h"
#include "game/core/RandomNumberManager.h"
#include "game/data/DataDungeon.h"
#include "game/managers/UserInfoManager.h"
#include "game/pvp/PhotonManager.h"
#include "game/record/InGameInfo.h"
#include "game/shell/MyApplication.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Widget.h"

#include <cstdlib>

REGISTER_SCREEN(LayerMatchGame);

using engine::ui::Text;
using engine::ui::Widget;

LayerMatchGame::LayerMatchGame() : LayerBase("out_game/match_game.csb", {.inGameOrigin = true})
{
    // Leaving has to go through the cancel button, so that the manager hears of it.
    setBackKeyEnabled(false);
}

// The manager must not report to a popup that has gone with its scene.
LayerMatchGame::~LayerMatchGame()
{
    // The manager may already be gone, or may be serving another listener, which must not be
    // detached from here.
    const auto manager = UserInfoManager::getPhotonManager();
    if (manager && manager->getMatchDelegate() == this)
        manager->detachMatchListener();
}

void LayerMatchGame::SetupKanvoScene()
{
    if (auto* back = find<engine::ui::ImageView>("back")) {
        back->setUsesPictureSize(true);
        if (const auto& stage = UserInfoManager::getInGameInfo()->stageData)
            back->setPicture(stage->_mapBgPath);
    }
    m_cancelButton = find<Widget>("btn_cancel");
    SetButtonClickCallback(m_cancelButton, "cancel_match");
    const engine::Node* finding = find("node_finding_players");
    m_titleText = requireChild<Text>(requireChild(finding, "node_title"), "text_title");
    m_descText = requireChild<Text>(requireChild(finding, "node_desc"), "text_desc");
    const engine::Node* members = requireChild(finding, "node_member_state");
    // A missing widget is stored as null and not left out, so that the index in m_places remains
    // the number of the place.
    for (int place = 0; place < kPlaceCount; ++place)
        m_places.push_back(requireChild<Widget>(members, formatText("btn_player_%d", place)));
    m_tipText = requireChild<Text>(find("node_tip"), "text_tip");
    if (m_tipText)
        m_tipText->setText(uiText("PVP_MATCH_LAYER_DESC"));
    // OnAniEnded acts on these two names: the end of "show" starts the matching, the end of
    // "close" hides the popup.
    SetAnimationEndCallFunc("show");
    SetAnimationEndCallFunc("close");
}

void LayerMatchGame::SetData(const ScreenData*)
{
    RandomNumberManager::getInstance()->reset(0);
}

void LayerMatchGame::OnEnter()
{
    LayerBase::OnEnter();
    // Undoes what an earlier search may have left: the closing flag, the full room, the touch
    // blocker, the disabled cancel button and the taken places.
    m_closing = false;
    m_isFull = false;
    SetTouchBlockerVisible(false, "close");
    if (m_cancelButton) {
        // Hidden until the listener call setCancelButtonVisible shows it, as there is no search to
        // cancel during the opening animation.
        m_cancelButton->setVisible(false);
        m_cancelButton->setEnabled(true);
    }
    for (Widget* place : m_places) {
        if (place)
            place->setEnabled(true);
    }
    if (m_titleText)
        m_titleText->setText(uiText("MATCH_BEGIN"));
    if (m_descText)
        m_descText->setText(uiText("WAIT_FOR_MATCH"));
    SetTouchBlockerVisible(true, "show");
    Play("show");
}

void LayerMatchGame::OnAniEnded(const std::string& name)
{
    LayerBase::OnAniEnded(name);
    if (name == "show") {
        SetTouchBlockerVisible(false, "show");
        // Started only now, so that no report from the manager arrives while the popup is still
        // opening.
        UserInfoManager::getPhotonManager()->startGameMatch(this, PhotonManager::kPlayersPerRoom);
    } else if (name == "close") {
        HidePopup(this, true);
    }
}

bool LayerMatchGame::OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value)
{
    if (LayerBase::OnBtnClick(sender, name, value))
        return true;
    if (name == "cancel_match") {
        playSound("global_btn_effect.mp3");
        cancelMatch();
    }
    return false;
}

void LayerMatchGame::cancelMatch()
{
    // Stops a second tap while the request is under way. The popup does not close here; it waits
    // for gameMatchIsCanceled.
    if (m_cancelButton)
        m_cancelButton->setEnabled(false);
    UserInfoManager::getPhotonManager()->tryToCancelGameMatch();
}

void LayerMatchGame::setCancelButtonVisible(bool visible)
{
    if (m_cancelButton)
        m_cancelButton->setVisible(visible);
}

void LayerMatchGame::setCancelButtonEnabled(bool enabled)
{
    if (m_cancelButton)
        m_cancelButton->setEnabled(enabled);
}

// A second report of the same end closes nothing more.
void LayerMatchGame::gameMatchIsCanceled()
{
    UserInfoManager::getPhotonManager()->setManagerEnabled(false);
    // Sets the flag and returns its old value in one step, so "close" is played once. The manager
    // is switched off before this, on a repeated report as well.
    if (std::exchange(m_closing, true))
        return;
    SetTouchBlockerVisible(true, "close");
    Play("close");
}

void LayerMatchGame::matchSuccess()
{
    if (m_titleText)
        m_titleText->setText(uiText("MATCH_SUCCESS"));
}

// Once every place is taken nobody more can join, whatever the countdown says until the room has closed.
void LayerMatchGame::updateRemainedMatchWaitingTime(int seconds)
{
    // The text shows the number without its sign, so -3 and 3 both read as 3.
    if (m_descText && !m_isFull)
        m_descText->setText(uiText("WAITING_MORE_PLAYER", std::abs(seconds)));
}

// The scene file gives a taken place its look in the disabled state. The local player always has one.
void LayerMatchGame::updatePlayerCount(int count)
{
    // Counts of 0 and 1 both give 1. A count of 2 disables places 0 and 1 and leaves the later
    // ones enabled, which is the look of a free place.
    const int taken = count < 2 ? 1 : count;
    for (int place = 0; place < std::ssize(m_places); ++place) {
        if (m_places[place])
            m_places[place]->setEnabled(place >= taken);
    }
    // Worked out anew on each report, so when a player leaves a full room the countdown text comes
    // back.
    m_isFull = taken >= kPlaceCount;
    if (m_isFull && m_descText)
        m_descText->setText(uiText("MATCH_ROOM_FULL"));
}

void LayerMatchGame::startGame()
{
    // Cleared before the scene changes, so that the game does not begin with a rule left over from
    // earlier.
    CEnv::getInstance()->setGameRule(nullptr);
    MyApplication::ChangeState(ENUM_SCENE::InGame);
}
