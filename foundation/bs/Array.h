#pragma once
// bs::array: a growable array. An append that finds the array full grows it to
// 2 x count + 1 elements (1, 3, 7, 15, ...). The first `count` elements are
// constructed; the rest of the storage is raw.

#include "foundation/bs/Allocator.h"

#include <cassert>
#include <cstdint>
#include <new>
#include <utility>

namespace bs {

template <typename T>
class array {
public:
    array() = default;

    array(const array& other) { copyFrom(other); }

    array(array&& other) noexcept : items_(other.items_), capacity_(other.capacity_), count_(other.count_)
    {
        other.items_ = nullptr;
        other.capacity_ = other.count_ = 0;
    }

    array& operator=(const array& other)
    {
        if (this != &other) {
            clear();
            copyFrom(other);
        }
        return *this;
    }

    array& operator=(array&& other) noexcept
    {
        if (this != &other) {
            clear();
            items_ = other.items_;
            capacity_ = other.capacity_;
            count_ = other.count_;
            other.items_ = nullptr;
            other.capacity_ = other.count_ = 0;
        }
        return *this;
    }

    ~array() { clear(); }

    // ---- Modifiers ---------------------------------------------------------

    // Appends a copy of value. When the array must grow, the value is copied
    // aside first: it may be an element of this very array.
    void append(const T& value)
    {
        if (capacity_ < count_ + 1) {
            T aside(value);
            grow(2 * count_ + 1);
            new (items_ + count_) T(std::move(aside));
        } else {
            new (items_ + count_) T(value);
        }
        ++count_;
    }

    // Reallocates to exactly n elements, keeping the first min(count, n).
    // Fails, changing nothing, for n < 1.
    bool grow(uint32_t n)
    {
        if (n < 1)
            return false;
        T* fresh = static_cast<T*>(allocator_.allocate(std::size_t(n) * sizeof(T)));
        const uint32_t keep = count_ < n ? count_ : n;
        for (uint32_t i = 0; i < keep; ++i)
            new (fresh + i) T(std::move(items_[i]));
        destroyAll();
        allocator_.deallocate(items_);
        items_ = fresh;
        capacity_ = n;
        count_ = keep;
        return true;
    }

    // Destroys the elements from n on, keeping the storage.
    void truncate(uint32_t n)
    {
        while (count_ > n)
            items_[--count_].~T();
    }

    // Destroys every element and releases the storage.
    void clear()
    {
        destroyAll();
        allocator_.deallocate(items_);
        items_ = nullptr;
        capacity_ = count_ = 0;
    }

    // ---- Access ------------------------------------------------------------

    T& operator[](uint32_t i)
    {
        assert(i < count_ && "array index out of range");
        return items_[i];
    }
    const T& operator[](uint32_t i) const
    {
        assert(i < count_ && "array index out of range");
        return items_[i];
    }

    uint32_t count() const { return count_; }
    uint32_t capacity() const { return capacity_; }
    bool empty() const { return count_ == 0; }
    T* begin() { return items_; }
    T* end() { return items_ + count_; }
    const T* begin() const { return items_; }
    const T* end() const { return items_ + count_; }

private:
    void copyFrom(const array& other)
    {
        if (other.count_ == 0)
            return;
        items_ = static_cast<T*>(allocator_.allocate(std::size_t(other.count_) * sizeof(T)));
        capacity_ = other.count_;
        for (uint32_t i = 0; i < other.count_; ++i) {
            new (items_ + i) T(other.items_[i]);
            count_ = i + 1;
        }
    }

    void destroyAll()
    {
        for (uint32_t i = 0; i < count_; ++i)
            items_[i].~T();
        count_ = 0;
    }

    T* items_ = nullptr;
    uint32_t capacity_ = 0;
    uint32_t count_ = 0;
    bsAllocator<T> allocator_;
};

} // namespace bs
