/*
 * Mirrors one other player of the room in a small panel. init must succeed before setPlayer, which
 * ties the view to a player number and passes it on to the copied board. From then on autoUpdate
 * does the timed work: it checks whether the player is still playing and takes down an emoji whose
 * time is up. Once m_isOut is set, it stays set.
 */
#include "game/screens/battle/PlayerMiniView.h"

#include "game/managers/CSoundManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/pvp/PhotonManager.h"
#include "game/pvp/RealtimePlayerData.h"
#include "game/versus/PlayerUnitPvp.h"
#include "game/widgets/NicknameText.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/LoadingBar.h"
#include "platform/engine/ui/Text.h"

using engine::Node;
using engine::ui::LoadingBar;

bool PlayerMiniView::init(Node* root, LayerInGameVexloDefense* screen)
{
    m_root = root;
    m_screen = screen;
    // Without a root, init stops before the board is created, so setPlayer must not be called
    // after a false.
    if (!engine::verify(m_root))
        return false;
    m_levelText = requireChild<engine::ui::Text>(m_root, "text_level");
    m_nicknameText = requireChild<engine::ui::Text>(m_root, "text_nickname");
    m_timeGauge = requireChild<LoadingBar>(m_root, "time_guage");
    m_manaGauge = requireChild<LoadingBar>(m_root, "mana_guage");
    m_lifeGauge = requireChild<LoadingBar>(m_root, "life_guage");
    m_emojiIcon = requireChild<engine::ui::ImageView>(m_root, "emoji_icon");
    if (m_emojiIcon)
        m_emojiIcon->setVisible(false);
    m_outCover = requireChild(m_root, "node_out");
    if (m_outCover)
        m_outCover->setVisible(false);
    m_playerUnit = std::make_shared<PlayerUnitPvp>(requireChild(m_root, "csb_other_player"));
    m_root->setVisible(true);
    return true;
}

void PlayerMiniView::setPlayer(int actorNo)
{
    const auto& players = UserInfoManager::getPhotonManager()->getAllPlayerDatas();
    const auto found = players.find(actorNo);
    if (found == players.end())
        return;
    // Stored only once the room is known to hold the number; until the first success it stays -1,
    // which keeps checkPlayerOut idle.
    m_player = actorNo;
    if (m_levelText)
        m_levelText->setText(formatText("%d", found->second->level));
    if (m_nicknameText)
        m_nicknameText->setText(shownNickname(found->second->nickname));
    // Clears the gauges until the new player's first values come in.
    setGuage(0, 0, 0);
    m_playerUnit->setPlayer(actorNo);
}

void PlayerMiniView::setGuage(float time, float mana, float life)
{
    for (auto [gauge, percent] : {std::pair{m_timeGauge, time}, {m_manaGauge, mana}, {m_lifeGauge, life}}) {
        if (gauge)
            gauge->setPercent(percent);
    }
}

void PlayerMiniView::showChat(int, int emoji)
{
    if (!m_emojiIcon)
        return;
    m_emojiIcon->setPicture(formatText("in_game/image/common2/icon_emoji_b_%d.png", emoji),
                            engine::ui::PictureSource::Frame);
    m_emojiIcon->setVisible(true);
    CSoundManager::getInstance()->playEffect(formatText("emoji_%d.mp3", emoji), false, 1.0f);
    // An emoji that arrives while another is showing replaces it and gets the full time again.
    m_emojiTime = kEmojiTime;
}

void PlayerMiniView::autoUpdate(float dt)
{
    // Comes first because a player found to be out also has the emoji hidden and its time cleared,
    // which ends this update at the next test.
    checkPlayerOut();
    if (m_emojiTime <= 0)
        return;
    // With 1.5 to go and steps of 0.5, the icon is hidden on the third update.
    m_emojiTime -= dt;
    if (m_emojiTime <= 0 && m_emojiIcon)
        m_emojiIcon->setVisible(false);
}

void PlayerMiniView::setVisible(bool visible)
{
    if (m_root)
        m_root->setVisible(visible);
}

bool PlayerMiniView::isEmojiShown() const
{
    return m_emojiIcon && m_emojiIcon->isVisible();
}

// The room marks a player who has gone inactive, and a banned one; neither comes back into this game.
void PlayerMiniView::checkPlayerOut()
{
    // The first test makes leaving final and saves the lookup on later updates.
    if (m_isOut || m_player < 0)
        return;
    const auto& players = UserInfoManager::getPhotonManager()->getAllPlayerDatas();
    const auto found = players.find(m_player);
    // A player missing from the room's list counts as out, just like one who is listed but no
    // longer playing.
    if (found != players.end() && found->second->isPlaying())
        return;
    m_isOut = true;
    if (m_outCover)
        m_outCover->setVisible(true);
    if (m_emojiIcon)
        m_emojiIcon->setVisible(false);
    m_emojiTime = 0;
}
