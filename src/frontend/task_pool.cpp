// The task pool: adding tasks, and running them on the caller and helper threads.
#include "frontend/task_pool.h"

#include <SDL.h>

#include <algorithm>
#include <thread>

namespace Frontend {

// Tasks may be added from different threads, as the queue is changed only under the mutex.
void TaskPool::Add(double cost, Task task) {
    {
        std::lock_guard lock(mutex);
        tasks.emplace_back(cost, std::move(task));
    }
    wake.notify_one();
}

bool TaskPool::Empty() {
    std::lock_guard lock(mutex);
    return tasks.empty();
}

void TaskPool::Run(unsigned threads) {
    {
        std::lock_guard lock(mutex);
        // The caller is one of the threads: 8 asked for 3 tasks gives 2 helpers and the caller.
        threads = static_cast<unsigned>(std::min<std::size_t>(threads, tasks.size()));
    }
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t) {
        helpers.emplace_back([this] {
            Work();
            SDL_TLSCleanup();  // SDL's per-thread state (its error text) is not freed otherwise
        });
    }
    Work();
    for (std::thread& helper : helpers)
        helper.join();
}

void TaskPool::Work() {
    std::unique_lock lock(mutex);
    for (;;) {
        if (tasks.empty()) {
            // An empty queue alone does not end the work; a worker leaves once no task is running
            // either.
            if (busy == 0) return;
            wake.wait(lock);
            continue;
        }
        // Of equal costs the first added wins.
        auto best = std::max_element(tasks.begin(), tasks.end(), [](const auto& a, const auto& b) {
            return a.first < b.first;
        });
        Task task = std::move(best->second);
        tasks.erase(best);
        ++busy;
        // Unlocked while the task runs, or the others could take nothing meanwhile.
        lock.unlock();
        task();
        lock.lock();
        // Wakes the workers asleep above, which would otherwise keep Run waiting in join.
        if (--busy == 0 && tasks.empty()) wake.notify_all();
    }
}

}  // namespace Frontend
