/*
 * Sends messages through ports, handlers and dispatchers and counts what arrives. A port takes the
 * message classes it registered, a dispatcher passes a message on to attached ports, which may
 * themselves be dispatchers, and a handler joins a port to receive what is sent there.
 */
#include "framework/action_game/NotifyCommonMessage.h"
#include "framework/action_game/NotifyTutorialMessage.h"
#include "framework/messaging/Dispatcher.h"

#include <gtest/gtest.h>

using ActionGame::NotifyCommonMessage;
using ActionGame::NotifyTutorialMessage;
using namespace Messaging;

namespace {

struct CommonPort : Port {
    CommonPort() { RegisterMessage(NotifyCommonMessage::Id); }
    void HandleMessage(const std::shared_ptr<Message>&) override { ++received; }
    int received = 0;
};

struct GreedyHandler : Handler {
    // True from the first message on, meaning it was dealt with; Send must still go on to the next
    // handler.
    bool HandleMessage(const std::shared_ptr<Message>&) override { return ++received; }
    int received = 0;
};

} // namespace

TEST(Messages, AreToldApartByClassNotByContent)
{
    const std::shared_ptr<Message> message = NotifyCommonMessage::Create("change_chapter", {3, "x"});
    EXPECT_EQ(message->As<NotifyTutorialMessage>(), nullptr);
    ASSERT_NE(message->As<NotifyCommonMessage>(), nullptr);
    EXPECT_EQ(message->As<NotifyCommonMessage>()->GetArgument(0).GetInt(), 3);
    EXPECT_TRUE(message->As<NotifyCommonMessage>()->GetArgument(2).IsVoid());
    // Two numbers are two arguments, not a capacity and a growth step.
    EXPECT_EQ(NotifyCommonMessage::Create("two", {1, 2})->arguments.Size(), 2);
}

TEST(Dispatcher, RoutesByClassThroughNestedDispatchersAndSkipsPortsThatAreGone)
{
    const auto inner = Dispatcher::Create();
    const auto port = std::make_shared<CommonPort>();
    // Nothing in the test keeps this port, so it stands for one destroyed while still attached.
    inner->AttachPort(std::make_shared<CommonPort>());
    inner->AttachPort(port);
    Dispatcher outer;
    outer.AttachPort(inner);
    outer.HandleMessage(NotifyCommonMessage::Create());
    // CommonPort did not register this class, so the count stays at 1.
    outer.HandleMessage(NotifyTutorialMessage::Create());
    EXPECT_EQ(port->received, 1);
}

TEST(Port, SendsToEveryAttachedHandler)
{
    const auto first = std::make_shared<GreedyHandler>();
    const auto second = std::make_shared<GreedyHandler>();
    Port port;
    port.AttachHandler(first);
    port.AttachHandler(second);
    port.Send(Message::Create());
    port.RemoveHandler(first);
    port.Send(Message::Create());
    EXPECT_EQ(first->received, 1);
    EXPECT_EQ(second->received, 2);
    EXPECT_FALSE(first->IsOpen());
    EXPECT_TRUE(second->IsOpen());
}
