#pragma once

#include <memory>

namespace Util {

// An array whose size is chosen at construction and never grows.
template <class T>
class FixedArray {
public:
    FixedArray() = default;
    explicit FixedArray(int size) : m_size(size), m_elements(std::make_unique<T[]>(size)) {}
    FixedArray(const FixedArray&) = delete;
    FixedArray& operator=(const FixedArray&) = delete;

    int Size() const { return m_size; }
    T& operator[](int index) { return m_elements[index]; }
    const T& operator[](int index) const { return m_elements[index]; }

    T* begin() { return m_elements.get(); }
    T* end() { return begin() + m_size; }
    const T* begin() const { return m_elements.get(); }
    const T* end() const { return begin() + m_size; }

    void Delete()
    {
        m_elements.reset();
        m_size = 0;
    }

private:
    int m_size = 0;
    std::unique_ptr<T[]> m_elements;
};

} // namespace Util
