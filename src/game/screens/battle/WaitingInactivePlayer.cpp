/*
 * Lists the remote players and shows how much of their patience time is left. init collects the
 * row widgets, assigns players to them through setPlayers and leaves the list hidden. While it is
 * visible, autoUpdate sets each gauge from the inactive time that the network data reports, so no
 * timer runs here and the frame time is ignored.
 */
#include "game/screens/battle/WaitingInactivePlayer.h"

#include "game/core/CEnv.h"
#include "game/core/CGameStatus.h"
#include "game/managers/UserInfoManager.h"
#include "game/pvp/PhotonManager.h"
#include "game/widgets/NicknameText.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/LoadingBar.h"
#include "platform/engine/ui/Text.h"

#include <algorithm>
#include <cmath>

using engine::Node;

bool WaitingInactivePlayer::init(Node* root, LayerInGameVexloDefense* screen)
{
    m_root = root;
    m_screen = screen;
    if (!engine::verify(m_root))
        return false;
    for (int i = 0; i < kRowCount; ++i) {
        auto row = std::make_shared<PlayerInfoUi>();
        row->row = requireChild(m_root, formatText("player_%d", i));
        row->nicknameText = requireChild<engine::ui::Text>(row->row, "text_nickname");
        row->gauge = requireChild<engine::ui::LoadingBar>(row->row, "score_gage");
        m_rows.push_back(std::move(row));
    }
    setPlayers();
    m_root->setVisible(false);
    return true;
}

// Needs the rows that init has collected. It is meant for a single run, since each run takes the
// lost height off the frame again and m_rowsByPlayer keeps the first row entered for a number.
void WaitingInactivePlayer::setPlayers()
{
    if (gameStatus().offlinePlay)
        return;
    const auto manager = UserInfoManager::getPhotonManager();
    const auto& players = manager->getAllPlayerDatas();
    const auto local = manager->getLocalPlayerData();
    engine::verify(local);
    // The local player has no row: four players give three rows, and an empty list gives 0 rather
    // than -1.
    m_shownCount = std::max(static_cast<int>(players.size()) - 1, 0);
    engine::verify(m_shownCount <= kRowCount);

    int i = 0;
    for (const auto& [number, data] : players) {
        if (local && number == local->actorNo)
            continue;
        // Players beyond the last row are left out.
        if (i >= kRowCount)
            break;
        const auto& row = m_rows[i++];
        row->player = number;
        if (row->nicknameText)
            row->nicknameText->setText(shownNickname(data->nickname));
        if (row->gauge)
            row->gauge->setPercent(100);
        if (!engine::verify(m_rowsByPlayer.emplace(number, row).second))
            continue;
    }
    for (int unused = std::min(m_shownCount, kRowCount); unused < kRowCount; ++unused) {
        if (m_rows[unused]->row)
            m_rows[unused]->row->setVisible(false);
    }
    // With all rows in use there is nothing to shrink, and the spacing can't be measured without
    // the first two rows.
    if (m_shownCount >= kRowCount || !m_rows[0]->row || !m_rows[1]->row)
        return;
    Node* background = requireChild(m_root, "bg");
    if (!background)
        return;
    const float spacing = std::abs(m_rows[1]->row->getPositionY() - m_rows[0]->row->getPositionY());
    // With rows 60 apart and one of three in use, the frame loses 120 and its children move down
    // by 120.
    const float lost = spacing * static_cast<float>(kRowCount - m_shownCount);
    engine::Size size = background->getSize();
    size.height -= lost;
    background->setSize(size);
    for (Node* child : background->getChildren())
        child->setPositionY(child->getPositionY() - lost);
}

void WaitingInactivePlayer::setVisible(bool visible)
{
    if (m_root)
        m_root->setVisible(visible);
}

void WaitingInactivePlayer::autoUpdate(float)
{
    if (!m_root || !m_root->isVisible())
        return;
    const auto manager = UserInfoManager::getPhotonManager();
    const auto local = manager->getLocalPlayerData();
    for (const auto& [number, data] : manager->getAllPlayerDatas()) {
        if (local && number == local->actorNo)
            continue;
        const auto row = m_rowsByPlayer.find(number);
        if (!engine::verify(row != m_rowsByPlayer.end()))
            continue;
        // After 12 seconds of inactivity 18 remain, which is 60 percent. Past 30 seconds the value
        // is held at 0.
        const float remaining = std::max(kPatience - data->inactiveTime, 0.0f);
        if (row->second->gauge)
            row->second->gauge->setPercent(remaining / kPatience * 100);
    }
}
