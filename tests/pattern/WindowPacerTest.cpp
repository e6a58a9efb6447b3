// The bounds on the work one window of a run can hold. Times are given, not
// measured.
#include "pattern/WindowPacer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The number of start positions of the window that begins at `from`.
size_t Window(const WindowPacer& pacer, const std::u16string& subject, size_t from = 0)
{
    return pacer.lastStart(from, subject.data(), subject.size()) - from + 1;
}

const std::u16string kOneLine(2'000'000, u'a');

TEST(WindowPacerTest, QuickCallsNeverGrowAWindowPastAFewLinesWorth)
{
    WindowPacer pacer;
    EXPECT_EQ(Window(pacer, kOneLine), WindowPacer::kFirst);
    for (int i = 0; i < 20; ++i)
        pacer.took(10, 1);
    EXPECT_EQ(Window(pacer, kOneLine), WindowPacer::kAcrossLines);
    // Many calls make a slow window of quick calls: a stretch full of matches.
    for (int i = 0; i < 20; ++i)
        pacer.took(20'000, 1000);
    EXPECT_EQ(Window(pacer, kOneLine), WindowPacer::kAcrossLines);
}

TEST(WindowPacerTest, SlowCallsGrowAWindowOnlyWithinItsLine)
{
    WindowPacer pacer;
    for (int i = 0; i < 20; ++i)
        pacer.took(3000, 1);
    EXPECT_EQ(Window(pacer, kOneLine), WindowPacer::kLargest);

    std::u16string lines(600'000, u'a');
    lines[5000] = u'\n';
    lines[9000] = u'\n';
    EXPECT_EQ(Window(pacer, lines), 5001u);
    EXPECT_EQ(Window(pacer, lines, 4000), 5001u);  // its first positions may cross a line
    EXPECT_EQ(Window(pacer, lines, 5001), 4000u);
    EXPECT_EQ(Window(pacer, lines, 9001), WindowPacer::kLargest);
    EXPECT_EQ(Window(pacer, lines, lines.size() - 10), 11u);  // the end counts as a start position

    // Quick again: back to a few lines' worth.
    pacer.took(50, 1);
    EXPECT_EQ(Window(pacer, kOneLine), WindowPacer::kAcrossLines);
}

TEST(WindowPacerTest, AnOverrunShrinksTheNextWindowToAQuarterOfTheBudget)
{
    WindowPacer pacer;
    for (int i = 0; i < 5; ++i)
        pacer.took(10, 1);
    ASSERT_EQ(Window(pacer, kOneLine), WindowPacer::kAcrossLines);
    pacer.took(WindowPacer::kBudgetUs * 8, 1);
    EXPECT_EQ(Window(pacer, kOneLine), WindowPacer::kAcrossLines / 32);
    pacer.took(WindowPacer::kBudgetUs * 1000, 1);
    EXPECT_EQ(Window(pacer, kOneLine), 1u);
    // Between half the budget and all of it the window holds.
    pacer.took(10, 1);
    pacer.took(WindowPacer::kBudgetUs * 3 / 4, 1);
    EXPECT_EQ(Window(pacer, kOneLine), 8u);
}

TEST(WindowPacerTest, AFixedWindowIgnoresTimesAndLines)
{
    WindowPacer pacer(3000);
    pacer.took(WindowPacer::kBudgetUs * 10, 1);
    std::u16string lines(10'000, u'a');
    lines[2000] = u'\n';
    EXPECT_EQ(Window(pacer, lines), 3000u);
}

}  // namespace
