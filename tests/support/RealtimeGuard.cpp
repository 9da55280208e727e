/*
 * Defines replacements for the allocation, mutex-lock and file-open functions that bump a
 * per-thread counter and then forward to the real implementation. ScopedRealtimeCheck zeroes the
 * calling thread's counters and raises its flag; the hooks count while that flag is up, counts()
 * copies the totals, and the destructor lowers the flag. Allocation hooks forward to glibc's own
 * __libc_ entry points, while the mutex and file hooks go through pointers found with dlsym.
 * Counting comes before the real call, so a failed attempt counts too.
 */
#include "support/RealtimeGuard.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>

// The hooks below replace the C library's entry points for the whole test program, so every
// allocation made by the plug-in's code, JUCE or the standard library passes through them.
// A sanitizer build keeps its own allocator: there the hooks are left out and counting is off.

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define HALVANE_REALTIME_HOOKS 0
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define HALVANE_REALTIME_HOOKS 0
 #endif
#endif

#ifndef HALVANE_REALTIME_HOOKS
 #define HALVANE_REALTIME_HOOKS 1
#endif

namespace
{
// Plain thread-locals with constant initialisation: reading them never allocates.
thread_local bool counting = false;
thread_local long allocationCount = 0;
thread_local long deallocationCount = 0;
thread_local long mutexLockCount = 0;
thread_local long fileOpenCount = 0;
} // namespace

#if HALVANE_REALTIME_HOOKS
extern "C"
{
// Forwarding to these keeps dlsym off the allocation path: dlsym may allocate, which would
// re-enter malloc before the real one was known.
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);
}

namespace
{
inline void noteAllocation() noexcept
{
    if (counting)
        ++allocationCount;
}

// RTLD_NEXT starts the search after the object making the call, so it finds the library's function
// and not the hook of the same name defined here.
template <typename Fn>
Fn nextSymbol (const char* name) noexcept
{
    return reinterpret_cast<Fn> (dlsym (RTLD_NEXT, name));
}

using MutexLockFn = int (*) (pthread_mutex_t*);
using OpenFn = int (*) (const char*, int, ...);
using FopenFn = FILE* (*) (const char*, const char*);

// Null until resolved. A hook can run from another static initialiser before resolver is
// constructed, so the hooks test their pointer and look it up themselves if needed.
MutexLockFn realMutexLock = nullptr;
MutexLockFn realMutexTrylock = nullptr;
OpenFn realOpen = nullptr;
OpenFn realOpen64 = nullptr;
FopenFn realFopen = nullptr;
FopenFn realFopen64 = nullptr;

struct SymbolResolver
{
    SymbolResolver()
    {
        realMutexLock = nextSymbol<MutexLockFn> ("pthread_mutex_lock");
        realMutexTrylock = nextSymbol<MutexLockFn> ("pthread_mutex_trylock");
        realOpen = nextSymbol<OpenFn> ("open");
        realOpen64 = nextSymbol<OpenFn> ("open64");
        realFopen = nextSymbol<FopenFn> ("fopen");
        realFopen64 = nextSymbol<FopenFn> ("fopen64");
    }
};

// Resolves early, so lookups normally happen before a check is live and their own locks or
// allocations stay out of a test's counts.
const SymbolResolver resolver;

int forwardOpen (OpenFn& fn, const char* name, const char* path, int flags, va_list args)
{
    if (counting)
        ++fileOpenCount;

    if (fn == nullptr)
        fn = nextSymbol<OpenFn> (name);

    // The mode argument exists only with these flags, and reading an absent one is undefined.
    // O_TMPFILE includes the O_DIRECTORY bit, so it is compared as a whole mask; a plain non-zero
    // test would treat a directory open as carrying a mode.
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE)
        return fn (path, flags, va_arg (args, int));

    return fn (path, flags);
}
} // namespace

extern "C"
{
void* malloc (size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, size_t size)
{
    // Counts as one allocation whether the block grows, shrinks or moves; deallocationCount is
    // left alone.
    noteAllocation();
    return __libc_realloc (pointer, size);
}

void* memalign (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, size_t alignment, size_t size)
{
    noteAllocation();
    auto* p = __libc_memalign (alignment, size);

    if (p == nullptr)
        return 12; // ENOMEM

    *result = p;
    return 0;
}

void free (void* pointer)
{
    // Freeing null releases nothing, so it is not counted.
    if (counting && pointer != nullptr)
        ++deallocationCount;

    __libc_free (pointer);
}

int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    if (counting)
        ++mutexLockCount;

    if (realMutexLock == nullptr)
        realMutexLock = nextSymbol<MutexLockFn> ("pthread_mutex_lock");

    return realMutexLock (mutex);
}

int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    if (counting)
        ++mutexLockCount;

    if (realMutexTrylock == nullptr)
        realMutexTrylock = nextSymbol<MutexLockFn> ("pthread_mutex_trylock");

    return realMutexTrylock (mutex);
}

int open (const char* path, int flags, ...)
{
    va_list args;
    va_start (args, flags);
    const auto result = forwardOpen (realOpen, "open", path, flags, args);
    va_end (args);
    return result;
}

int open64 (const char* path, int flags, ...)
{
    va_list args;
    va_start (args, flags);
    const auto result = forwardOpen (realOpen64, "open64", path, flags, args);
    va_end (args);
    return result;
}

FILE* fopen (const char* path, const char* mode)
{
    if (counting)
        ++fileOpenCount;

    if (realFopen == nullptr)
        realFopen = nextSymbol<FopenFn> ("fopen");

    return realFopen (path, mode);
}

FILE* fopen64 (const char* path, const char* mode)
{
    if (counting)
        ++fileOpenCount;

    if (realFopen64 == nullptr)
        realFopen64 = nextSymbol<FopenFn> ("fopen64");

    return realFopen64 (path, mode);
}
}

#endif

namespace halvane::test
{
bool realtimeCountingAvailable() noexcept { return HALVANE_REALTIME_HOOKS != 0; }

std::string RealtimeCounts::describe() const
{
    return std::to_string (allocations) + " allocations, " + std::to_string (deallocations) + " deallocations, "
           + std::to_string (mutexLocks) + " mutex locks, " + std::to_string (fileOpens) + " file opens";
}

ScopedRealtimeCheck::ScopedRealtimeCheck()
{
    // Counters and flag belong to the thread, not to this object, so use one scope at a time: an
    // inner scope would zero the outer one's totals and stop its counting on exit.
    allocationCount = deallocationCount = mutexLockCount = fileOpenCount = 0;
    counting = true;
}

ScopedRealtimeCheck::~ScopedRealtimeCheck() { counting = false; }

RealtimeCounts ScopedRealtimeCheck::counts() const noexcept
{
    // A copy, so building failure text with describe() afterwards, which may allocate, cannot
    // change the numbers already taken.
    return { allocationCount, deallocationCount, mutexLockCount, fileOpenCount };
}
} // namespace halvane::test
