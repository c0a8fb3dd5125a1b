#pragma once

#include "framework/action_game/NotifyCommonMessage.h"

#include <deque>
#include <memory>
#include <string_view>

// Scene messages are how screens, managers and the game rule talk without knowing one another. Posting only queues;
// the application delivers to the running scene once a frame, oldest first. Main thread only.
//
//     postMessage("change_chapter", chapter);
//
//     if (isMessage(message, "change_chapter"))
//         showChapter(messageArgument(message, 0).GetInt());

using MessagePtr = std::shared_ptr<Messaging::Message>;

// What has been posted and not yet delivered.
std::deque<MessagePtr>& sceneMessageQueue();

// Each argument is anything that a Util::Variant can hold.
template <class... Arguments>
void postMessage(std::string_view name, const Arguments&... arguments)
{
    auto message = ActionGame::NotifyCommonMessage::Create(name);
    (message->arguments.Append(Util::Variant(arguments)), ...);
    sceneMessageQueue().push_back(std::move(message));
}

// The name of a scene message; empty for a message of another class.
std::string_view messageName(const MessagePtr& message);
bool isMessage(const MessagePtr& message, std::string_view name);
// Whether it is the tutorial script's command of that name.
bool isTutorialMessage(const MessagePtr& message, std::string_view name);

// Of a scene or tutorial message. An argument that was not sent is void and reads as zero or empty.
const Util::Variant& messageArgument(const MessagePtr& message, int index);
int messageArgumentCount(const MessagePtr& message);
