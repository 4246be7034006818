#pragma once

#include <atomic>

// The test executable's own definitions of two run-time library entry points, the global allocation
// functions and pthread_create (tests/Interposers.cpp), so that tests can watch and steer what the
// code under test asks of the system.
namespace zt::test
{
/** False where the allocation functions are not ours to replace (a ThreadSanitizer build, whose
    run-time defines them): nothing is counted there, and a test that counts skips itself. */
bool allocationsAreCounted() noexcept;

/** While set on a thread, every allocation through any form of operator new it makes adds one to
    allocationCount. */
extern thread_local bool countAllocations;
extern std::atomic<int> allocationCount;

/** How many more thread starts succeed before each further one fails with EAGAIN, as on an exhausted
    system (std::thread reports it as std::system_error); -1 lets every start through. */
extern std::atomic<int> threadStartsLeft;
/** Every thread start asked for, failed or not. */
extern std::atomic<int> threadStartAttempts;
} // namespace zt::test
