#pragma once

// Counts what the current thread does that an audio callback must never do:
// heap allocation or release, taking a mutex, opening a file.

#include <string>

namespace halvane::test
{
struct RealtimeCounts
{
    long allocations = 0;
    long deallocations = 0;
    long mutexLocks = 0;
    long fileOpens = 0;

    bool isClean() const noexcept { return allocations == 0 && deallocations == 0 && mutexLocks == 0 && fileOpens == 0; }
    std::string describe() const;

    RealtimeCounts& operator+= (const RealtimeCounts& other) noexcept
    {
        allocations += other.allocations;
        deallocations += other.deallocations;
        mutexLocks += other.mutexLocks;
        fileOpens += other.fileOpens;
        return *this;
    }
};

// False in sanitizer builds, which keep their own allocator hooks: tests that count run their paths there
// (for memory errors) and then skip the counting half, visibly.
bool realtimeCountingAvailable() noexcept;

// Counting covers only the thread that created the scope, and only while it lives.
class ScopedRealtimeCheck
{
public:
    ScopedRealtimeCheck();
    ~ScopedRealtimeCheck();

    RealtimeCounts counts() const noexcept;

    ScopedRealtimeCheck (const ScopedRealtimeCheck&) = delete;
    ScopedRealtimeCheck& operator= (const ScopedRealtimeCheck&) = delete;
};
} // namespace halvane::test
