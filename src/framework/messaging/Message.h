#pragma once

#include "framework/core/RefCount.h"

namespace Messaging {

// The identity of a message class is the address of its one static Id.
class Id {
public:
    Id() = default;
    Id(const Id&) = delete;
    Id& operator=(const Id&) = delete;
};

// The base of every message. A receiver asks which class it has been handed before it looks inside.
class Message : public Core::RefCount, public std::enable_shared_from_this<Message> {
    DECLARE_CLASS(Message)
    static inline Messaging::Id Id;

    virtual const Messaging::Id* GetId() const { return &Id; }
    bool CheckId(const Messaging::Id& id) const { return GetId() == &id; }

    // This message as that class, or null when it is of another.
    template <class T>
    const T* As() const
    {
        return CheckId(T::Id) ? static_cast<const T*>(this) : nullptr;
    }
};

} // namespace Messaging
