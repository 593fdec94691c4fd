#pragma once
// The busy work of a backend that runs it later, from its event loop, rather than within run_busy
// (a web page shows a new pointer only once its script has returned): the work waiting, and the
// input that comes meanwhile, held back to be handled after the work in the order it came.
// Only platform code includes this header.

#include <deque>
#include <functional>

namespace Winlet::platform {

class BusyQueue {
public:
    // Queues work. True when nothing was waiting or running before: the backend then shows the
    // busy pointer and has run() called once the pointer is on the screen.
    bool add(std::function<void()> work);
    // Work waits or runs.
    bool busy() const { return running || !works.empty(); }
    // True when the input is held back: while work waits or runs, and behind input already held.
    // The input is called again when its turn comes, and is not held then.
    bool hold(std::function<void()> input);
    // Runs the waiting work in order, with the work queued meanwhile, then ended() (which puts the
    // arrow back), then the held input in order. Input that queues work stops the replay: the rest
    // stays held behind that work. False when no work was waiting.
    bool run(const std::function<void()>& ended);

private:
    std::deque<std::function<void()>> works;
    std::deque<std::function<void()>> held;
    bool running = false;
    bool replaying = false;
};

}  // namespace Winlet::platform
