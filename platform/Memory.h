#pragma once
// Handing memory the program has freed back to the system. The allocator
// keeps what a thread freed in that thread's pool; after a big book has
// loaded, the loader's working arrays (megabytes of heading candidates)
// would stay resident for as long as the program runs.

namespace platform {

// Returns the allocator's free pages to the system, where it can; does
// nothing where it cannot.
void releaseFreedMemory();

} // namespace platform
