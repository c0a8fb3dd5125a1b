#pragma once

#include "framework/action_game/NamedMessage.h"

namespace ActionGame {

// The scene message: how screens, managers and the game rule tell one another that something happened.
//
//     SendSceneMessage(NotifyCommonMessage::Create("change_chapter", {chapter}));
//
//     if (auto* common = message->As<NotifyCommonMessage>(); common && common->name == "change_chapter")
//         showChapter(common->GetArgument(0).GetInt());
class NotifyCommonMessage final : public NamedMessage {
    DECLARE_CLASS(NotifyCommonMessage)
    static inline Messaging::Id Id;

    static std::shared_ptr<NotifyCommonMessage> Create(const Util::String& name,
                                                       Util::Array<Util::Variant> arguments = {});

    const Messaging::Id* GetId() const override { return &Id; }
};

} // namespace ActionGame
