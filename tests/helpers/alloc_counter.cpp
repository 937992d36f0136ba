#include "alloc_counter.h"

#include <cstdlib>

// The C allocator itself is wrapped, so that allocations made with malloc (as the
// framework's HeapBlock does) are counted as well as those made with new, which the
// C++ runtime serves from malloc. Sanitizers
// interpose the allocator themselves; under them nothing is replaced and nothing counted.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    #define KV3T_WRAP_MALLOC 0
#elif defined(__has_feature)
    #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
        #define KV3T_WRAP_MALLOC 0
    #endif
#endif

#ifndef KV3T_WRAP_MALLOC
    #define KV3T_WRAP_MALLOC 1
#endif

namespace
{
    thread_local long long allocations = 0;
    thread_local int activeCounters = 0;

    [[maybe_unused]] void noteAllocation() noexcept
    {
        if (activeCounters > 0)
            ++allocations;
    }
}

bool ScopedAllocationCounter::isAvailable() { return KV3T_WRAP_MALLOC != 0; }
ScopedAllocationCounter::ScopedAllocationCounter()
    : startCount (allocations) { ++activeCounters; }
ScopedAllocationCounter::~ScopedAllocationCounter() { --activeCounters; }
long long ScopedAllocationCounter::count() const { return allocations - startCount; }

#if KV3T_WRAP_MALLOC
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);

    void* malloc (std::size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, std::size_t size)
    {
        noteAllocation();
        return __libc_realloc (p, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        *result = __libc_memalign (alignment, size);
        return *result != nullptr ? 0 : 12; // ENOMEM
    }
}
#endif
