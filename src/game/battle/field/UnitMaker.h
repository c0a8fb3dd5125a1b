#pragma once

#include <memory>

// Gives a unit class its createObject, which takes the arguments of the constructor.
template <class Unit>
struct UnitMaker {
    template <class... Arguments>
    static std::shared_ptr<Unit> createObject(Arguments&&... arguments)
    {
        return std::make_shared<Unit>(std::forward<Arguments>(arguments)...);
    }
};
