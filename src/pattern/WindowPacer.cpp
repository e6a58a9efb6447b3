/*
 * Sizes windows of start positions: lastStart() bounds each window by the current size, then
 * took() rescales that size from the time the window cost.
 */
#include "pattern/WindowPacer.h"

#include <algorithm>

WindowPacer::WindowPacer(size_t fixed) : size_(fixed ? fixed : kFirst), fixed_(fixed != 0) {}

size_t WindowPacer::lastStart(size_t from, const char16_t* units, size_t length) const
{
    // Comparing length - from avoids overflowing from + size_; near the subject's end the window
    // reaches length itself.
    const size_t last = length - from < size_ ? length : from + size_ - 1;
    if (fixed_ || last - from < kAcrossLines)
        return last;
    // `last` itself may be the subject's end, which holds no unit.
    const char16_t* lineEnd = std::find(units + from + kAcrossLines - 1, units + last, u'\n');
    return static_cast<size_t>(lineEnd - units);
}

void WindowPacer::took(int64_t us, int calls)
{
    if (fixed_)
        return;
    if (us > kBudgetUs) {
        // For example, a window of 1024 positions that took 100000 us shrinks to 1024 * 12500 /
        // 100000 = 128.
        const double scaled = static_cast<double>(size_) * (kBudgetUs / 4) / static_cast<double>(us);
        size_ = std::max<size_t>(1, static_cast<size_t>(scaled));
    } else if (us <= kBudgetUs / 2) {
        const int64_t factor = std::clamp<int64_t>(kBudgetUs / 2 / std::max<int64_t>(us, 1), 2, 8);
        const size_t cap = us < kWorthGrowingUs * std::max(calls, 1) ? kAcrossLines : kLargest;
        size_ = std::min(cap, size_ * static_cast<size_t>(factor));
    }
}
