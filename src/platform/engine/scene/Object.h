#pragma once

#include <type_traits>
#include <utility>

namespace engine {

// Base of everything reference counted: nodes, actions, listeners, textures. Objects come from make<T>(), which
// lends them to the release pool: one that nobody has kept (a parent, a Ref) dies at the end of the frame.
// Main thread only.
class Object {
public:
    Object() = default;
    Object(const Object&) {}
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    void retain() const { ++references_; }
    void release() const
    {
        if (--references_ == 0)
            delete this;
    }
    // Hands one reference to the pool, which gives it up at the end of the frame.
    void releaseLater() const;
    int getReferenceCount() const { return references_; }

private:
    mutable int references_ = 1;
};

// The engine calls this at the end of each frame.
void drainReleasePool();

// An owning pointer to an Object. It converts to and from the plain pointer, and T may be incomplete wherever the
// Ref is only declared, copied or destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(decltype(nullptr)) {}
    Ref(T* pointer) : Ref(pointer, pointer) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}
    Ref(const Ref& other) : Ref(other.pointer_, other.owned_) {}
    Ref(Ref&& other) noexcept
        : pointer_(std::exchange(other.pointer_, nullptr)), owned_(std::exchange(other.owned_, nullptr))
    {
    }
    Ref& operator=(Ref other) noexcept
    {
        std::swap(pointer_, other.pointer_);
        std::swap(owned_, other.owned_);
        return *this;
    }
    ~Ref()
    {
        if (owned_)
            owned_->release();
    }

    T* get() const { return pointer_; }
    T* operator->() const { return pointer_; }
    T& operator*() const { return *pointer_; }
    operator T*() const { return pointer_; }
    void reset() { *this = Ref(); }

private:
    Ref(T* pointer, const Object* owned) : pointer_(pointer), owned_(owned)
    {
        if (owned_)
            owned_->retain();
    }

    T* pointer_ = nullptr;
    const Object* owned_ = nullptr;
};

// Constructs an object that lives until the end of the frame unless somebody keeps it.
template <class T, class... Args>
T* make(Args&&... args)
{
    T* object = new T(std::forward<Args>(args)...);
    object->releaseLater();
    return object;
}

// For classes that set themselves up in `bool init(args...)`, where virtual calls work: null when init fails.
template <class T, class... Args>
T* create(Args&&... args)
{
    T* object = make<T>();
    return object->init(std::forward<Args>(args)...) ? object : nullptr;
}

} // namespace engine
