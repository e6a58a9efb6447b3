// How a RegexObject run splits the start positions of its subject into
// windows. Each window is one engine call (or a few, one per match found in
// it) bounded by an offset limit; the run reads the clock between windows
// only, so the engine's start-of-match optimisations stay whole within a
// window. (One of them remembers, within a call, how far a lazy ".*?" already
// scanned in vain and skips that scan at later start positions: a 1 MB line of
// link openings that never close costs one scan per call, where a check at
// every start position would cost one scan per opening.)
//
// The rules, which bound the work one window can hold:
// - the first window holds kFirst start positions;
// - windows whose engine calls were quick (under kWorthGrowingUs each) grow,
//   but never past kAcrossLines positions: they gain nothing from it, and the
//   work a window can hold when the subject turns costly stays small;
// - where calls are slow whatever their window (within a long line each call
//   rescans the rest of the line once), windows grow up to kLargest positions
//   to keep the calls few, but past their first kAcrossLines positions they
//   end at the next line feed. The program's patterns scan lazily up to a
//   line feed at most, and the engine skips the start positions a failed scan
//   covered, so a page of lines that are each costly holds only a few lines'
//   work per window;
// - growth aims at windows of at most half of kBudgetUs; a window that took
//   longer than kBudgetUs shrinks so that the next takes about a quarter of it
//   at the same cost per position (down to one position).
//
// Results never depend on the windows. One object per run, on the run's thread.
#pragma once

#include <cstddef>
#include <cstdint>

class WindowPacer {
public:
    static constexpr size_t kFirst = 16;
    static constexpr size_t kAcrossLines = 1024;
    static constexpr size_t kLargest = 256 * 1024;
    static constexpr int64_t kWorthGrowingUs = 200;
    static constexpr int64_t kBudgetUs = 50'000;

    // With `fixed` > 0 every window holds exactly that many start positions
    // and took() changes nothing (for tests).
    explicit WindowPacer(size_t fixed = 0);

    // The last start position of the window that begins at `from` (0 <= from
    // <= length) over `units`, the subject of `length` units: from + size - 1
    // or less, never beyond `length`.
    size_t lastStart(size_t from, const char16_t* units, size_t length) const;

    // The window just run took `us` microseconds in `calls` engine calls.
    void took(int64_t us, int calls);

private:
    size_t size_;
    bool fixed_;
};
