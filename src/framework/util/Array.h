#pragma once

#include <cassert>
#include <initializer_list>
#include <utility>

namespace Util {

// A growable array with a growth step: the first block holds that many slots, and each later one half as many again.
// Every slot of the block is constructed, so elements need a default constructor. The sorted operations need operator<.
template <class T>
class Array {
public:
    static constexpr int kDefaultGrowthStep = 8;

    Array() = default;
    Array(int capacity, int growthStep) : m_growthStep(growthStep > 0 ? growthStep : kDefaultGrowthStep)
    {
        GrowTo(capacity);
    }
    Array(std::initializer_list<T> elements)
    {
        for (const T& element : elements)
            Append(element);
    }
    Array(const Array& other) { Copy(other); }
    Array(Array&& other) noexcept { swap(other); }
    ~Array() { delete[] m_elements; }

    // Keeps the present block when the other's elements fit into it.
    Array& operator=(const Array& other)
    {
        if (this == &other)
            return *this;
        if (m_elements && m_capacity >= other.m_size) {
            Clear();
            copyElements(other);
        } else {
            Copy(other);
        }
        return *this;
    }
    Array& operator=(Array&& other) noexcept
    {
        swap(other);
        return *this;
    }

    int Size() const { return m_size; }
    int Capacity() const { return m_capacity; }
    int GrowthStep() const { return m_growthStep; }
    bool IsEmpty() const { return m_size == 0; }
    bool IsValidIndex(int index) const { return index >= 0 && index < m_size; }

    T& operator[](int index)
    {
        assert(IsValidIndex(index));
        return m_elements[index];
    }
    const T& operator[](int index) const
    {
        assert(IsValidIndex(index));
        return m_elements[index];
    }
    const T& Front() const { return (*this)[0]; }
    const T& Back() const { return (*this)[m_size - 1]; }

    T* begin() { return m_elements; }
    T* end() { return m_elements + m_size; }
    const T* begin() const { return m_elements; }
    const T* end() const { return m_elements + m_size; }

    void Append(T element)
    {
        if (m_size == m_capacity)
            GrowTo(grownCapacity(m_size));
        m_elements[m_size++] = std::move(element);
    }

    void Insert(int index, T element)
    {
        if (index == m_size) {
            Append(std::move(element));
            return;
        }
        Move(index, index + 1);
        m_elements[index] = std::move(element);
    }

    // Keeps ascending order, placing the element after any that equal it. Answers its index.
    int InsertSorted(T element)
    {
        const int index = lowerBound(element);
        if (index < m_size && !(element < m_elements[index]))
            return InsertAtEndOfIdenticalRange(index, std::move(element));
        Insert(index, std::move(element));
        return index;
    }

    // The element at the index equals the new one, which goes after that run of equals.
    int InsertAtEndOfIdenticalRange(int index, T element)
    {
        do
            ++index;
        while (index < m_size && m_elements[index] == element);
        Insert(index, std::move(element));
        return index;
    }

    // In a sorted array, the index of the first element equal to the value, or -1.
    template <class Value>
    int BinarySearchIndex(const Value& value) const
    {
        const int index = lowerBound(value);
        return index < m_size && m_elements[index] == value ? index : -1;
    }

    // The index of the first equal element, or -1.
    int FindIndex(const T& element) const
    {
        for (int i = 0; i < m_size; ++i)
            if (m_elements[i] == element)
                return i;
        return -1;
    }
    bool Contains(const T& element) const { return FindIndex(element) != -1; }

    void EraseIndex(int index)
    {
        Move(index + 1, index);
        m_elements[m_size] = T();
    }

    // Lets go of the elements and keeps the block.
    void Clear()
    {
        while (m_size > 0)
            m_elements[--m_size] = T();
    }

    // Shifts the elements from `from` on so that they start at `to`, growing or shrinking the array by the difference.
    void Move(int from, int to)
    {
        const int count = m_size - from;
        while (m_capacity < to + count)
            GrowTo(grownCapacity(m_capacity));
        if (to < from) {
            for (int i = 0; i < count; ++i)
                m_elements[to + i] = std::move(m_elements[from + i]);
        } else if (to > from) {
            for (int i = count - 1; i >= 0; --i)
                m_elements[to + i] = std::move(m_elements[from + i]);
        }
        m_size = to + count;
    }

    // Moves to a block of exactly that capacity; a capacity that would lose elements is ignored.
    void GrowTo(int capacity)
    {
        if (capacity < 1 || capacity < m_size)
            return;
        T* block = new T[capacity]();
        for (int i = 0; i < m_size; ++i)
            block[i] = std::move(m_elements[i]);
        delete[] m_elements;
        m_elements = block;
        m_capacity = capacity;
    }

    // Becomes a duplicate of the other array, capacity and growth step included.
    void Copy(const Array& other)
    {
        Array duplicate(other.m_capacity, other.m_growthStep);
        duplicate.copyElements(other);
        swap(duplicate);
    }

    bool operator==(const Array& other) const
    {
        if (m_size != other.m_size)
            return false;
        for (int i = 0; i < m_size; ++i)
            if (!(m_elements[i] == other.m_elements[i]))
                return false;
        return true;
    }

private:
    // Bounds the slack of very large arrays.
    static constexpr int kLargestGrowth = 65536;

    int grownCapacity(int slots) const
    {
        if (slots == 0)
            return m_growthStep;
        const int half = slots / 2;
        if (half == 0)
            return slots + kDefaultGrowthStep;
        return slots + (half > kLargestGrowth ? kLargestGrowth : half);
    }

    template <class Value>
    int lowerBound(const Value& value) const
    {
        int low = 0;
        int high = m_size;
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (m_elements[middle] < value)
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    }

    void copyElements(const Array& other)
    {
        m_growthStep = other.m_growthStep;
        m_size = other.m_size;
        for (int i = 0; i < m_size; ++i)
            m_elements[i] = other.m_elements[i];
    }

    void swap(Array& other) noexcept
    {
        std::swap(m_growthStep, other.m_growthStep);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_size, other.m_size);
        std::swap(m_elements, other.m_elements);
    }

    int m_growthStep = kDefaultGrowthStep;
    int m_capacity = 0;
    int m_size = 0;
    T* m_elements = nullptr;
};

} // namespace Util
