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
    const auto count = enabled ? threadsFor (std::thread::hardware_concurrency()) : 0;

    // Made once: a thread that cannot be made leaves the jobs to those that were.
    try
    {
        while ((int) threads.size() < count)
            threads.emplace_back ([this] { work(); });
    }
    catch (const std::system_error&)
    {}
}

void VisualWorkers::run (int count, const std::function<void (int)>& toRun)
{
    if (count <= 0)
        return;

    if (count > 1 && enabled && threads.empty())
        start();

    if (count == 1 || ! enabled || threads.empty())
    {
        for (int i = 0; i < count; ++i)
            toRun (i);

        return;
    }

    std::unique_lock<std::mutex> lock (mutex);
    job = &toRun;
    jobCount = count;
    nextJob = jobsDone = 0;
    ++round;
    wake.notify_all();

    while (takeJob (lock))
    {}

    finished.wait (lock, [this] { return jobsDone == jobCount; });
    job = nullptr;
    jobCount = 0;
}

// Runs the next job of the round, if one is left, with the lock released while it runs.
bool VisualWorkers::takeJob (std::unique_lock<std::mutex>& lock)
{
    if (job == nullptr || nextJob >= jobCount)
        return false;

    const auto index = nextJob++;
    const auto* toRun = job;
    lock.unlock();
    (*toRun) (index);
    lock.lock();

    if (++jobsDone == jobCount)
        finished.notify_all();

    return true;
}

void VisualWorkers::work()
{
    std::unique_lock<std::mutex> lock (mutex);
    std::uint64_t seen = 0;

    for (;;)
    {
        wake.wait (lock, [&] { return stopping || (round != seen && job != nullptr && nextJob < jobCount); });

        if (stopping)
            return;

        seen = round;

        while (takeJob (lock))
            besideCount.fetch_add (1, std::memory_order_relaxed);
    }
}
} // namespace halvane::editor::xpage
