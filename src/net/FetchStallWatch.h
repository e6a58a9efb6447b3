// The stall limit of one hop: from the moment its connection stands, the
// transfer ends once no byte has moved for the limit. libcurl's own
// low-speed check averages over several seconds and so gave up seconds late
// after a burst, and early while a head came slowly. Used by the thread that
// runs the transfer (its callbacks included). Not part of the program's
// interface.
#pragma once

#include <algorithm>
#include <chrono>

struct FetchStallWatch {
    using Clock = std::chrono::steady_clock;

    long limitMs = 0;
    bool armed = false;  // the hop's connection stands (the connect limit ran before)
    Clock::time_point last;

    void arm()
    {
        armed = true;
        last = Clock::now();
    }
    void moved()
    {
        if (armed)
            last = Clock::now();
    }
    // Milliseconds until the limit runs out, rounded up so that it never ends
    // early; 0 once it has.
    long leftMs() const
    {
        const auto left = last + std::chrono::milliseconds(limitMs) - Clock::now();
        return std::max<long>(0, static_cast<long>(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
    }
};
