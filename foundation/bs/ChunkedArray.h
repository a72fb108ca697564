#pragma once
// bs::chunked_array: a growable array kept in chunks of 2^ChunkBits elements.
// Growing adds a chunk and never moves what is held, so a big array never
// holds its old and its new storage at once (as a doubling array does while
// it grows) and never more than one chunk it does not use. Elements are
// reached by index (two loads instead of one) or in order.

#include <cassert>
#include <cstdint>
#include <memory>
#include <vector>

namespace bs {

template <typename T, uint32_t ChunkBits = 12>
class chunked_array {
public:
    static constexpr uint32_t kChunk = uint32_t(1) << ChunkBits;

    chunked_array() = default;
    chunked_array(const chunked_array&) = delete;
    chunked_array& operator=(const chunked_array&) = delete;
    chunked_array(chunked_array&&) noexcept = default;
    chunked_array& operator=(chunked_array&&) noexcept = default;
    ~chunked_array() = default;

    void append(const T& value)
    {
        if (count_ == uint32_t(chunks_.size()) * kChunk)
            chunks_.push_back(std::make_unique<T[]>(kChunk));
        chunks_[count_ >> ChunkBits][count_ & (kChunk - 1)] = value;
        ++count_;
    }

    // Drops every element and releases the storage.
    void clear()
    {
        std::vector<std::unique_ptr<T[]>>().swap(chunks_);
        count_ = 0;
    }

    // Releases the storage of the chunk before the one that holds element i:
    // an array read once in order and dropped can give back what it has
    // read as it goes. Those elements must not be reached again; clear()
    // still ends the array.
    void releaseChunkBefore(uint32_t i)
    {
        const uint32_t chunk = i >> ChunkBits;
        if (chunk > 0 && chunk - 1 < chunks_.size())
            chunks_[chunk - 1].reset();
    }

    T& operator[](uint32_t i)
    {
        assert(i < count_ && "chunked_array index out of range");
        return chunks_[i >> ChunkBits][i & (kChunk - 1)];
    }
    const T& operator[](uint32_t i) const
    {
        assert(i < count_ && "chunked_array index out of range");
        return chunks_[i >> ChunkBits][i & (kChunk - 1)];
    }

    uint32_t count() const { return count_; }
    bool empty() const { return count_ == 0; }

    // In order, for range-for.
    template <typename Owner, typename Item>
    class basic_iterator {
    public:
        basic_iterator(Owner* owner, uint32_t i) : owner_(owner), i_(i) {}
        Item& operator*() const { return (*owner_)[i_]; }
        basic_iterator& operator++()
        {
            ++i_;
            return *this;
        }
        bool operator!=(const basic_iterator& other) const { return i_ != other.i_; }
        bool operator==(const basic_iterator& other) const { return i_ == other.i_; }

    private:
        Owner* owner_;
        uint32_t i_;
    };
    using iterator = basic_iterator<chunked_array, T>;
    using const_iterator = basic_iterator<const chunked_array, const T>;

    iterator begin() { return {this, 0}; }
    iterator end() { return {this, count_}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, count_}; }

private:
    std::vector<std::unique_ptr<T[]>> chunks_;
    uint32_t count_ = 0;
};

} // namespace bs
