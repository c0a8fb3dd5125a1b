/*
 * Reports an error when a frame hook reaches a component that registered for it without overriding
 * it. An override must not call these base versions, which would report the error too.
 */
#include "framework/action_game/GameComponent.h"

#include "framework/core/Log.h"

namespace ActionGame {

DEFINE_CLASS(GameComponent, "ActionGame::GameComponent", Messaging::Port);

void GameComponent::OnBeginFrame()
{
    g_error("GameComponent::OnBeginFrame() called (callback setup error?)");
}

void GameComponent::OnEndFrame()
{
    g_error("GameComponent::OnEndFrame() called (callback setup error?)");
}

void GameComponent::OnFrame()
{
    g_error("GameComponent::OnFrame() called (callback setup error?)");
}

} // namespace ActionGame
