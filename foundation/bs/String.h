#pragma once
// bs::string: a zero-terminated string of UTF-16 units (char16_t) or bytes (char).
// `used` counts the entries in use including the terminating zero, so the empty
// string has used 1. Strings grow exactly: no operation allocates more entries
// than it needs, which keeps a whole book in one buffer of its own size. Code that
// appends in loops sizes the string first with setCapacity.

#include "foundation/bs/Allocator.h"

#include <cassert>
#include <cstdint>
#include <cstring>

namespace bs {

template <typename T, typename A = bsAllocator<T>>
class string {
public:
    // Empty: a one-entry buffer holding the terminator.
    string() { initEmpty(); }

    // From a zero-terminated sequence; null gives the empty string. Implicit,
    // as std::string's: a literal is a string wherever one is asked for.
    string(const T* s) // NOLINT(google-explicit-constructor)
    {
        initEmpty();
        *this = s;
    }

    // From the first n units of s (s need not be terminated).
    string(const T* s, uint32_t n)
    {
        buffer_ = allocateEntries(n + 1);
        capacity_ = used_ = n + 1;
        if (n)
            std::memcpy(buffer_, s, n * sizeof(T));
        buffer_[n] = T(0);
    }

    string(const string& other)
    {
        buffer_ = allocateEntries(other.used_);
        capacity_ = used_ = other.used_;
        std::memcpy(buffer_, other.buffer_, used_ * sizeof(T));
    }

    ~string() { allocator_.deallocate(buffer_); }

    // ---- Assignment --------------------------------------------------------

    string& operator=(const string& other)
    {
        if (this == &other)
            return *this;
        allocator_.deallocate(buffer_);
        buffer_ = allocateEntries(other.used_);
        capacity_ = used_ = other.used_;
        std::memcpy(buffer_, other.buffer_, used_ * sizeof(T));
        return *this;
    }

    string& operator=(const T* s)
    {
        if (!s) {
            clear();
            return *this;
        }
        if (s == buffer_)
            return *this;
        const uint32_t n = lengthOf(s);
        T* fresh = allocateEntries(n + 1);
        std::memcpy(fresh, s, (n + 1) * sizeof(T));
        allocator_.deallocate(buffer_);
        buffer_ = fresh;
        capacity_ = used_ = n + 1;
        return *this;
    }

    // Exchanges the contents of two strings without allocating.
    void swap(string& other)
    {
        T* b = buffer_;
        buffer_ = other.buffer_;
        other.buffer_ = b;
        uint32_t c = capacity_;
        capacity_ = other.capacity_;
        other.capacity_ = c;
        uint32_t u = used_;
        used_ = other.used_;
        other.used_ = u;
    }

    // ---- Capacity ----------------------------------------------------------

    // Reallocates exactly n entries (n >= 1), keeping the first min(used, n).
    // Shrinking below `used` cuts the text; the last kept entry becomes the
    // terminator so the string stays valid.
    void setCapacity(uint32_t n)
    {
        assert(n >= 1 && "a string needs room for its terminator");
        if (n < 1)
            n = 1;
        T* fresh = allocateEntries(n);
        const uint32_t keep = used_ < n ? used_ : n;
        std::memcpy(fresh, buffer_, keep * sizeof(T));
        allocator_.deallocate(buffer_);
        buffer_ = fresh;
        capacity_ = n;
        if (n < used_) {
            used_ = n;
            buffer_[n - 1] = T(0);
        }
    }

    // Makes the string empty; the buffer stays allocated.
    void clear()
    {
        if (capacity_ == 0) {
            buffer_ = allocateEntries(1);
            capacity_ = 1;
        }
        used_ = 1;
        buffer_[0] = T(0);
    }

    // ---- Appending ---------------------------------------------------------

    string& append(const T* s)
    {
        if (!s)
            return *this;
        return append(s, lengthOf(s));
    }

    string& append(const T* s, uint32_t n)
    {
        if (!s || n == 0)
            return *this;
        if (used_ + n > capacity_)
            growTo(used_ + n, s);
        else
            std::memmove(buffer_ + used_ - 1, s, n * sizeof(T));
        used_ += n;
        buffer_[used_ - 1] = T(0);
        return *this;
    }

    string& append(const string& other) { return append(other.buffer_, other.used_ - 1); }

    string& append(T unit)
    {
        if (used_ + 1 > capacity_)
            setCapacity(used_ + 1);
        buffer_[used_ - 1] = unit;
        buffer_[used_] = T(0);
        ++used_;
        return *this;
    }

    string operator+(const T* s) const
    {
        string result(*this);
        result.append(s);
        return result;
    }

    string operator+(const string& other) const
    {
        string result(*this);
        result.append(other);
        return result;
    }

    // ---- Direct access for bulk writers -------------------------------------

    // Sets the length after a caller wrote units straight into data(); the
    // terminator is placed at index n. n must leave room for it.
    void setLength(uint32_t n)
    {
        assert(n < capacity_ && "setLength past the capacity");
        used_ = n + 1;
        buffer_[n] = T(0);
    }
    // The first n units of the buffer become the string, without a
    // terminator: for a buffer that another thread fills past them.
    void showPrefix(uint32_t n)
    {
        assert(n < capacity_ && "showPrefix past the capacity");
        used_ = n + 1;
    }

    // ---- Queries -----------------------------------------------------------

    // Units from start; a negative count means up to the end.
    string substr(uint32_t start, int64_t count) const
    {
        const uint32_t len = length();
        if (count == 0 || start >= len)
            return string();
        uint64_t n = count < 0 ? len - start : static_cast<uint64_t>(count);
        if (n > len - start)
            n = len - start;
        return string(buffer_ + start, static_cast<uint32_t>(n));
    }

    bool operator==(const string& other) const
    {
        return used_ == other.used_ && std::memcmp(buffer_, other.buffer_, used_ * sizeof(T)) == 0;
    }
    bool operator!=(const string& other) const { return !(*this == other); }

    bool empty() const { return used_ == 1; }
    uint32_t length() const { return used_ - 1; }
    uint32_t used() const { return used_; }
    uint32_t capacity() const { return capacity_; }
    const T* c_str() const { return buffer_; }
    const T* data() const { return buffer_; }
    T* data() { return buffer_; }
    T operator[](uint32_t i) const { return buffer_[i]; }
    T& operator[](uint32_t i) { return buffer_[i]; }

    static uint32_t lengthOf(const T* s)
    {
        const T* p = s;
        while (*p)
            ++p;
        return static_cast<uint32_t>(p - s);
    }

private:
    T* allocateEntries(uint32_t n) { return static_cast<T*>(allocator_.allocate(std::size_t(n) * sizeof(T))); }

    void initEmpty()
    {
        buffer_ = allocateEntries(1);
        capacity_ = used_ = 1;
        buffer_[0] = T(0);
    }

    // Grows to exactly n entries for an append of src, which may point into
    // this very buffer: the units are copied before the old buffer goes.
    void growTo(uint32_t n, const T* src)
    {
        const uint32_t count = n - used_;
        T* fresh = allocateEntries(n);
        std::memcpy(fresh, buffer_, (used_ - 1) * sizeof(T));
        std::memcpy(fresh + used_ - 1, src, count * sizeof(T));
        allocator_.deallocate(buffer_);
        buffer_ = fresh;
        capacity_ = n;
    }

    T* buffer_ = nullptr;
    uint32_t capacity_ = 0;
    uint32_t used_ = 0;
    A allocator_;
};

using wstring = string<char16_t>;
using nstring = string<char>;

} // namespace bs
