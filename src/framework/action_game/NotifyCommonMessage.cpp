#include "framework/action_game/NotifyCommonMessage.h"

namespace ActionGame {

DEFINE_CLASS(NotifyCommonMessage, "NotifyCommonMessage", Messaging::Message);

std::shared_ptr<NotifyCommonMessage> NotifyCommonMessage::Create(const Util::String& name,
                                                                 Util::Array<Util::Variant> arguments)
{
    auto message = Create();
    message->name = name;
    message->arguments = std::move(arguments);
    return message;
}

} // namespace ActionGame
