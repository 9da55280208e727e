#include "editor/pages/generic/VisualWorkers.h"

#include <algorithm>
#include <atomic>
#include <system_error>

namespace halvane::editor::xpage
{
namespace
{
std::atomic<bool> enabled { true };
std::atomic<std::uint64_t> besideCount { 0 };

constexpr int mostThreads = 4; // a page has five visuals at most
} // namespace

VisualWorkers::~VisualWorkers()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        stopping = true;
    }

    wake.notify_all();

    for (auto& thread : threads)
        thread.join();
}

int VisualWorkers::threadsFor (unsigned int cores) noexcept { return std::clamp ((int) cores - 1, 0, mostThreads); }

void VisualWorkers::setEnabled (bool shouldRun) noexcept { enabled = shouldRun; }
bool VisualWorkers::isEnabled() noexcept { return enabled; }
std::uint64_t VisualWorkers::jobsRunBeside() noexcept { return besideCount; }

void VisualWorkers::start()
{
    const auto count = threadsFor (std::thread::hardware_concurrency());
    started = true;

    // Made once: a thread that cannot be made leaves the jobs to those that were (or to the caller).
    try
    {
        while ((int) threads.size() < count)
            threads.emplace_back ([this, self = (int) threads.size() + 1] { work (self); });
    }
    catch (const std::system_error&)
    {}
}

void VisualWorkers::run (int count, const std::function<void (int)>& toRun)
{
    if (count <= 0)
        return;

    if (count > 1 && enabled && ! started)
        start();

    if (count == 1 || ! enabled || threads.empty())
    {
        for (int i = 0; i < count; ++i)
            toRun (i);

        return;
    }

    // Sixty-four at a time: one bit each.
    for (int first = 0; first < count; first += 64)
    {
        const std::function<void (int)> part = [&toRun, first] (int i) { toRun (first + i); };
        runChunk (std::min (64, count - first), part);
    }
}

void VisualWorkers::runChunk (int count, const std::function<void (int)>& toRun)
{
    std::unique_lock<std::mutex> lock (mutex);
    job = &toRun;
    jobCount = count;
    jobsTaken = 0;
    jobsDone = 0;
    ++round;
    wake.notify_all();

    while (takeJob (lock, 0))
    {}

    finished.wait (lock, [this] { return jobsDone == jobCount; });
    job = nullptr;
    jobCount = 0;
}

bool VisualWorkers::allTaken() const noexcept { return jobCount >= 64 ? ~jobsTaken == 0 : jobsTaken == (1ull << jobCount) - 1; }

// Runs a job of the round not yet taken, if one is left, with the lock released while it runs. Each
// thread takes its own jobs first (every (threads + 1)th from its index, the caller's index 0), so that
// a visual keeps being drawn on the same thread and finds its pictures in that core's cache; then any.
bool VisualWorkers::takeJob (std::unique_lock<std::mutex>& lock, int self)
{
    if (job == nullptr || allTaken())
        return false;

    const auto stride = (int) threads.size() + 1;
    const auto free = [this] (int j) { return (jobsTaken & (1ull << j)) == 0; };
    auto index = -1;

    for (int j = self; j < jobCount && index < 0; j += stride)
        if (free (j))
            index = j;

    for (int j = 0; j < jobCount && index < 0; ++j)
        if (free (j))
            index = j;

    jobsTaken |= 1ull << index;
    const auto* toRun = job;
    lock.unlock();
    (*toRun) (index);
    lock.lock();

    if (++jobsDone == jobCount)
        finished.notify_all();

    return true;
}

void VisualWorkers::work (int self)
{
    std::unique_lock<std::mutex> lock (mutex);
    std::uint64_t seen = 0;

    for (;;)
    {
        wake.wait (lock, [&] { return stopping || (round != seen && job != nullptr && ! allTaken()); });

        if (stopping)
            return;

        seen = round;

        while (takeJob (lock, self))
            besideCount.fetch_add (1, std::memory_order_relaxed);
    }
}
} // namespace halvane::editor::xpage
