#pragma once

// A few threads that draw a page's moving visuals beside the message thread, which waits for them. Each
// visual paints only its own pixels, so the wells of a page can be drawn at once: the host's UI thread,
// which every plug-in window and the host's own meters share, is held for the longest visual instead of
// for all of them together. The threads start on first use and stop with their owner.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace halvane::editor::xpage
{
class VisualWorkers
{
public:
    VisualWorkers() = default;
    ~VisualWorkers();

    VisualWorkers (const VisualWorkers&) = delete;
    VisualWorkers& operator= (const VisualWorkers&) = delete;

    // Runs job (0) .. job (count - 1), the calling thread taking its share, and returns once every one has
    // run. With no threads to spare (one core, or switched off) they all run here, in order.
    void run (int count, const std::function<void (int)>& job);

    // How many threads run jobs beside the caller at most: one fewer than the cores, and no more than a
    // page has visuals less one.
    static int threadsFor (unsigned int cores) noexcept;

    // For tests and benchmarks: false runs every job on the calling thread. Message thread only.
    static void setEnabled (bool enabled) noexcept;
    static bool isEnabled() noexcept;

    // How many jobs every pool has run on its own threads so far (not the callers').
    static std::uint64_t jobsRunBeside() noexcept;

private:
    void start();
    void runChunk (int count, const std::function<void (int)>& job);
    void work (int self);
    bool takeJob (std::unique_lock<std::mutex>& lock, int self);
    bool allTaken() const noexcept;

    std::vector<std::thread> threads;
    std::mutex mutex;
    std::condition_variable wake, finished;
    const std::function<void (int)>* job = nullptr;
    int jobCount = 0, jobsDone = 0;
    std::uint64_t jobsTaken = 0; // one bit per job of the round
    std::uint64_t round = 0;
    bool stopping = false, started = false;
};
} // namespace halvane::editor::xpage
