#pragma once
// bsAllocator: the allocator object every bs container carries inline. Callers
// always pass byte counts (entries x element size); the element type only picks
// the instantiation. Allocation failure raises std::bad_alloc.

#include <cstddef>
#include <new>

namespace bs {

template <typename T>
class bsAllocator {
public:
    virtual ~bsAllocator() = default;

    // Raw storage of the given size from the global heap.
    virtual void* allocate(std::size_t bytes) { return ::operator new(bytes); }

    // Returns storage obtained from allocate; a null pointer is ignored.
    virtual void deallocate(void* p)
    {
        if (p)
            ::operator delete(p);
    }
};

} // namespace bs
