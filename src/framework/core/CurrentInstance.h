#pragma once

namespace Core {

// A base for servers that are reached through ms_pSingleton. It points at the T constructed last for as long as that
// one lives, and is null otherwise; it does not own it.
template <class T>
class CurrentInstance {
public:
    static inline T* ms_pSingleton = nullptr;

    CurrentInstance(const CurrentInstance&) = delete;
    CurrentInstance& operator=(const CurrentInstance&) = delete;

protected:
    explicit CurrentInstance(T* self) : m_self(self) { ms_pSingleton = self; }
    ~CurrentInstance()
    {
        if (ms_pSingleton == m_self)
            ms_pSingleton = nullptr;
    }

private:
    T* m_self;
};

} // namespace Core
