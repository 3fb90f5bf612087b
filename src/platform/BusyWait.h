#pragma once
// A wait of the program's own that takes no input (for a lock another
// station holds, say): the hourglass shows from its start, and at its end
// the clicks and keys given meanwhile are dropped, so that none starts the
// step again once it has answered. Off the main thread it does nothing.

namespace kem {

class BusyWaitScope {
public:
    BusyWaitScope();
    ~BusyWaitScope();
    BusyWaitScope(const BusyWaitScope&) = delete;
    BusyWaitScope& operator=(const BusyWaitScope&) = delete;

private:
    bool active_ = false;
    bool mine_ = false;
};

} // namespace kem
