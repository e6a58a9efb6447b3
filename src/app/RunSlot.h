// The newest run of one loader target (a list, a window). Starting a run
// supersedes every older run of the same target: an older run that asks
// isCurrent() before each write learns that it must stop, so the rows of two
// runs never interleave. Thread-safe.
#pragma once

#include <atomic>
#include <cstdint>

class RunSlot {
public:
    // A new run; older runs are no longer current.
    uint64_t begin() { return ++newest_; }
    bool isCurrent(uint64_t run) const { return run != 0 && newest_ == run; }

private:
    std::atomic<uint64_t> newest_{0};
};
