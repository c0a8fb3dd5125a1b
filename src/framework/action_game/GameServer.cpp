/*
 * Drives the attached features by passing each call on to all of them, one hook at a time. Start()
 * reaches only the features attached by then, since attaching activates a feature without starting
 * it. m_started does no more than back HasStarted(); the caller decides when frames run.
 */
#include "framework/action_game/GameServer.h"

#include "framework/action_game/CallEach.h"

#include <algorithm>

namespace ActionGame {

DEFINE_CLASS(GameServer, "ActionGame::GameServer", Core::RefCount);

void GameServer::AttachGameFeature(const std::shared_ptr<FeatureUnit>& feature)
{
    // The feature is not in the list yet while its OnActivate runs.
    feature->OnActivate();
    m_features.Append(feature);
}

void GameServer::RemoveGameFeature(const std::shared_ptr<FeatureUnit>& feature)
{
    // Deactivation happens even when the feature is not in the list; only the erasing depends on
    // finding it.
    feature->OnDeactivate();
    if (const int index = m_features.FindIndex(feature); index != -1)
        m_features.EraseIndex(index);
}

bool GameServer::IsFeatureAttached(const Util::String& className) const
{
    return std::ranges::any_of(m_features,
                               [&](const auto& feature) { return feature->GetRtti()->GetName() == className; });
}

bool GameServer::Start()
{
    callEach(m_features, &FeatureUnit::OnStart);
    m_started = true;
    return true;
}

void GameServer::Stop()
{
    callEach(m_features, &FeatureUnit::OnEnd);
    m_started = false;
}

void GameServer::OnFrame()
{
    callEach(m_features, &FeatureUnit::OnBeginFrame);
    callEach(m_features, &FeatureUnit::OnFrame);
    callEach(m_features, &FeatureUnit::OnEndFrame);
}

void GameServer::NotifyGameLoad()
{
    callEach(m_features, &FeatureUnit::OnLoad);
}

void GameServer::NotifyGameSave()
{
    callEach(m_features, &FeatureUnit::OnSave);
}

} // namespace ActionGame
