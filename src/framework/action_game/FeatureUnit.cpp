/*
 * Passes a feature's hooks on to its managers, working on a copy of the list, so a manager
 * attached during a hook first takes part in the next one. A pause holds back the three frame
 * hooks alone; loading, starting, saving and ending still reach the managers.
 */
#include "framework/action_game/FeatureUnit.h"

#include "framework/action_game/CallEach.h"

namespace ActionGame {

DEFINE_CLASS(FeatureUnit, "FeatureUnit", Core::RefCount);

void FeatureUnit::OnActivate()
{
    m_active = true;
    InitManagers();
}

void FeatureUnit::OnDeactivate()
{
    callEach(m_managers, &Manager::OnDeactivate);
    m_managers.clear();
    m_active = false;
}

void FeatureUnit::OnLoad()
{
    callEach(m_managers, &Manager::OnLoad);
}

void FeatureUnit::OnStart()
{
    m_pauseRequested = m_paused = false;
    callEach(m_managers, &Manager::OnStart);
}

void FeatureUnit::OnEnd()
{
    callEach(m_managers, &Manager::OnEnd);
}

void FeatureUnit::OnSave()
{
    callEach(m_managers, &Manager::OnSave);
}

void FeatureUnit::OnBeginFrame()
{
    // Read once a frame: a pause requested during OnFrame still lets this frame's OnEndFrame run.
    m_paused = m_pauseRequested;
    if (!m_paused)
        callEach(m_managers, &Manager::OnBeginFrame);
}

void FeatureUnit::OnFrame()
{
    if (!m_paused)
        callEach(m_managers, &Manager::OnFrame);
}

void FeatureUnit::OnEndFrame()
{
    if (!m_paused)
        callEach(m_managers, &Manager::OnEndFrame);
}

void FeatureUnit::AttachManager(const std::shared_ptr<Manager>& manager)
{
    // Activated before it joins the list, so no hook passed on by the feature reaches it earlier.
    manager->OnActivate();
    m_managers.push_back(manager);
}

} // namespace ActionGame
