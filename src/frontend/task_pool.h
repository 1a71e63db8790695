// A few threads working through tasks, the costliest first: the pictures of a level are
// decoded on it, and a large SVG's bands rasterised.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace Frontend {

// A few threads working through tasks, the costliest first.
class TaskPool {
public:
    using Task = std::function<void()>;
    void Add(double cost, Task task);
    bool Empty();
    // Until every task is done; the calling thread works too. No task adds another, so
    // more threads than tasks would only be started to find nothing to do.
    void Run(unsigned threads);

private:
    void Work();

    std::mutex mutex;
    std::condition_variable wake;
    std::vector<std::pair<double, Task>> tasks;
    int busy = 0;
};

}  // namespace Frontend
