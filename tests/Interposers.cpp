#include "Interposers.h"

#include <cerrno>
#include <cstdlib>
#include <new>

#include <dlfcn.h>
#include <pthread.h>

// Set to 0 by the build where the run-time owns the allocation functions.
#ifndef ZT4_TEST_REPLACES_ALLOCATION
 #define ZT4_TEST_REPLACES_ALLOCATION 1
#endif

namespace zt::test
{
thread_local bool countAllocations = false;
std::atomic<int> allocationCount { 0 };
std::atomic<int> threadStartsLeft { -1 };
std::atomic<int> threadStartAttempts { 0 };

bool allocationsAreCounted() noexcept { return ZT4_TEST_REPLACES_ALLOCATION != 0; }
} // namespace zt::test

#if ZT4_TEST_REPLACES_ALLOCATION
namespace
{
void* allocate (std::size_t size)
{
    if (zt::test::countAllocations)
        ++zt::test::allocationCount;
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    if (zt::test::countAllocations)
        ++zt::test::allocationCount;
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
// The C++ library calls the sized forms whatever this compiler does; clang declares them only when it
// calls them itself (-fsized-deallocation), so they are declared here where it does not.
#if ! __cpp_sized_deallocation
void operator delete (void* p, std::size_t) noexcept;
void operator delete[] (void* p, std::size_t) noexcept;
#endif
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
#endif

// Thread starts go through this definition, which takes precedence over the C library's.
extern "C" int pthread_create (pthread_t* __restrict thread, const pthread_attr_t* __restrict attributes,
                               void* (*start) (void*), void* __restrict argument) noexcept
{
    using Create = int (*) (pthread_t*, const pthread_attr_t*, void* (*) (void*), void*);
    // Under a sanitizer this definition also displaces the sanitizer's own, which must still see every
    // thread start (ThreadSanitizer cannot follow a thread it did not start); its name is fixed by clang 14.
    static const auto create = []
    {
        if (auto* sanitizers = dlsym (RTLD_DEFAULT, "__interceptor_pthread_create"))
            return reinterpret_cast<Create> (sanitizers);
        return reinterpret_cast<Create> (dlsym (RTLD_NEXT, "pthread_create"));
    }();

    ++zt::test::threadStartAttempts;

    for (auto left = zt::test::threadStartsLeft.load(); left >= 0;)
    {
        if (left == 0)
            return EAGAIN;

        if (zt::test::threadStartsLeft.compare_exchange_weak (left, left - 1))
            break;
    }

    return create (thread, attributes, start, argument);
}
