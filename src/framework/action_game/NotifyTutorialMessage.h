#pragma once

#include "framework/action_game/NamedMessage.h"

namespace ActionGame {

// Carries a command of the tutorial script to the screen that carries it out. Its arguments are strings.
class NotifyTutorialMessage final : public NamedMessage {
    DECLARE_CLASS(NotifyTutorialMessage)
    static inline Messaging::Id Id;

    static std::shared_ptr<NotifyTutorialMessage> Create(const Util::String& name,
                                                         Util::Array<Util::Variant> arguments = {});

    const Messaging::Id* GetId() const override { return &Id; }
};

} // namespace ActionGame
