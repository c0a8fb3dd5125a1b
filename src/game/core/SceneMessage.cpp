/*
 * Holds the single queue of posted messages and the helpers that read a delivered one. Each helper
 * casts the message to the class it needs. A null message or one of an unsuitable class gives an
 * empty name, false, a void argument or a count of 0.
 */
#include "game/core/SceneMessage.h"

#include "framework/action_game/NotifyTutorialMessage.h"

namespace {

template <class Message>
const Message* messageAs(const MessagePtr& message)
{
    return message ? message->As<Message>() : nullptr;
}

const ActionGame::NamedMessage* asNamed(const MessagePtr& message)
{
    return dynamic_cast<const ActionGame::NamedMessage*>(message.get());
}

} // namespace

std::deque<MessagePtr>& sceneMessageQueue()
{
    // Built on the first call, so that even code running during static initialization can post.
    static std::deque<MessagePtr> queue;
    return queue;
}

std::string_view messageName(const MessagePtr& message)
{
    const auto* common = messageAs<ActionGame::NotifyCommonMessage>(message);
    return common ? common->name.view() : std::string_view();
}

bool isMessage(const MessagePtr& message, std::string_view name)
{
    const auto* common = messageAs<ActionGame::NotifyCommonMessage>(message);
    return common && common->name == name;
}

bool isTutorialMessage(const MessagePtr& message, std::string_view name)
{
    const auto* command = messageAs<ActionGame::NotifyTutorialMessage>(message);
    return command && command->name == name;
}

const Util::Variant& messageArgument(const MessagePtr& message, int index)
{
    // Static because the function returns a reference, which must outlive the call.
    static const Util::Variant kAbsent;
    const auto* named = asNamed(message);
    return named ? named->GetArgument(index) : kAbsent;
}

int messageArgumentCount(const MessagePtr& message)
{
    const auto* named = asNamed(message);
    return named ? named->arguments.Size() : 0;
}
