#pragma once
// Handing memory the program has freed back to the system. The allocator
// keeps what a thread freed in that thread's pool; after a big book has
// loaded, the loader's working arrays (megabytes of heading candidates)
// would stay resident for as long as the program runs.

namespace platform {

// Returns the allocator's free pages to the system, where it can; does
// nothing where it cannot.
void releaseFreedMemory();

// Has the allocator give every block of kLargeBlockBytes or more its own
// pages, returned to the system the moment the block is freed. The allocator
// would otherwise raise that bound as blocks are freed and take later blocks
// from its pool, whose free pages stay resident: a big book's working arrays,
// freed one after another while its chapter list is made, would then all
// stay resident at once. Called once, at the start.
void returnLargeBlocksWhenFreed();
constexpr unsigned kLargeBlockBytes = 64 * 1024;

} // namespace platform
