#pragma once

#include "framework/messaging/Message.h"
#include "framework/util/Variant.h"

#include <memory>
#include <utility>

namespace ActionGame {

// What the scene message and the tutorial message share: a name, and the arguments that its senders and receivers
// have agreed on.
class NamedMessage : public Messaging::Message {
public:
    // A void variant when the sender gave fewer.
    const Util::Variant& GetArgument(int index) const;

    Util::String name;
    Util::Array<Util::Variant> arguments;

protected:
    NamedMessage() = default;

    // What each kind's Create(name, arguments) makes.
    template <class Kind>
    static std::shared_ptr<Kind> makeNamed(const Util::String& name, Util::Array<Util::Variant> arguments)
    {
        auto message = Kind::Create();
        message->name = name;
        message->arguments = std::move(arguments);
        return message;
    }
};

} // namespace ActionGame
