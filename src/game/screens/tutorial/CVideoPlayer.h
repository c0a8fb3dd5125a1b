#pragma once

#include "platform/engine/ui/VideoPlayer.h"

// The game's video player, which needs nothing beyond the engine's.
class CVideoPlayer final : public engine::ui::VideoPlayer {};
