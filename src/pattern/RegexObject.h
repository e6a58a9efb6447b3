// RegexObject: compiles one pattern, runs it once over a subject text and keeps
// the matches, answering questions about them by 1-based indexes.
//
// Pattern syntax and meaning are those of classic VBScript regular
// expressions: "." matches any character but a line feed (a carriage return
// included), \d and \w are ASCII only, a multi-byte character (see
// CharLength) is one character, a group that took no part reads as empty, a global run collects
// non-overlapping matches left to right (stepping one character past an empty
// match), and with `multiline` "^" and "$" also match at CR and LF line breaks.
//
// Texts in and out are the program's texts. Positions reported are 0-based
// byte offsets into the subject text. The subject is a text, or a page's
// UTF-16 form (WidePage), made once for all the page's patterns: then the
// engine reads the page as it is and only what a caller asks for (group and
// match texts) is converted to text; results equal those over the page's text.
//
// Untrusted page text can never hang a run. A run fails as a whole, with the
// same result as a pattern the syntax rejects (create() returns false, no
// matches, replace() empty, matches found before the stop discarded), when one
// of these stops it; a RegexLimitWatch (below) tells such a stop from a
// rejected pattern:
// - the match limit: 10 million backtracking steps at one start position.
//   Exponential patterns such as "(a+)+b" over a long run of "a" stop within
//   tens of milliseconds, and so does a single lazy ".*?" asked to scan a line
//   of more than about ten million characters.
// - the memory limits: 64 MiB of stack for the compiled matcher and, where
//   that overflows and the search is retried without it, 64 MiB of
//   backtracking memory. A repeated group over several million characters
//   stops here, within about half a second.
// - the deadline: GetRegexRunDeadline() of wall-clock time for the whole
//   create(). The limits above count per start position, so a pattern that
//   does a little work at every position of a long subject (quadratic overall:
//   "(a|b)*c" over 160 000 "a" and a final "c" takes half a minute unchecked)
//   is stopped by the deadline alone. The engine tries the start positions in
//   windows and the clock is read between two windows, never within one. A
//   window is paced to take at most some tens of milliseconds at the cost per
//   position the run has shown so far, so a run whose cost per position is
//   steady ends within about 50 ms of its deadline. Where the subject turns
//   costly all at once, the window then running holds at most 1024 start
//   positions plus the rest of the line it reached, except within a line
//   whose every engine call was slow (a long line the engine rescans), where
//   windows grow up to 256 Ki start positions; each position's work is
//   bounded by the limits above. A run that has tried every start position
//   keeps its result even when it ends past the deadline.
//
// A long line costs a few scans of itself, not one per start position: a
// line of a megabyte of link openings that never close, in front of a page of
// thousands of matches, gives its matches within tens of milliseconds.
//
// An object is used on one thread at a time; separate objects are independent.
#pragma once

#include "text/Text.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class WidePage;

class RegexObject {
public:
    RegexObject();
    ~RegexObject();
    RegexObject(const RegexObject&) = delete;
    RegexObject& operator=(const RegexObject&) = delete;

    // Compiles `patternText` and runs it over `subjectText`, discarding what an
    // earlier create() left. With `quoteMarker` every "#引号" in the pattern
    // stands for a double quote. True when the run produced a match collection
    // (also an empty one); false for a pattern the syntax rejects or a run that
    // hit the engine's limits — then there are no matches.
    bool create(const Text& patternText, const Text& subjectText, bool caseSensitive = false, bool multiline = true,
                bool global = true, bool quoteMarker = false);
    // The same over a page's UTF-16 form, which must outlive the object's
    // answers. A position reported then costs a walk over the page up to it.
    bool create(const Text& patternText, const WidePage& page, bool caseSensitive = false, bool multiline = true,
                bool global = true, bool quoteMarker = false);

    // The pattern as compiled (after the quote-marker step); empty before create().
    Text pattern() const;

    // The subject with its matches (every match when global, else the first)
    // replaced by `replacementText`, in which "$1".."$99" name groups, "$&" the
    // match and "$$" a dollar sign. Empty before create() and after a create()
    // that returned false.
    Text replace(const Text& replacementText) const;

    int matchCount() const;

    // Text of match `matchIndex`; empty for an index out of range. `position`,
    // when given, receives the match's byte offset (0 for an empty text).
    Text matchText(int matchIndex, int* position = nullptr) const;

    // Text of group `groupIndex` of match `matchIndex`; empty when either is
    // out of range or the group took no part. `position`, when given, receives
    // the byte offset of the first occurrence of that text at or after the
    // match's start (0 for an empty text, -2 when not found). That search
    // ignores ASCII letter case when the pattern respected case and respects it
    // when the pattern ignored it, so it may name an earlier place than the
    // group's own.
    Text subMatchText(int matchIndex, int groupIndex, int* position = nullptr) const;

    // Number of capturing groups of the pattern; 0 when there is no match.
    int subMatchCount() const;

private:
    bool run(const Text& patternText, bool caseSensitive, bool multiline, bool global, bool quoteMarker);

    struct State;
    std::unique_ptr<State> state_;
};

// The wall-clock limit of one create(), program-wide, in milliseconds (values
// below 1 count as 1; 3000 unless set). Changing it affects runs that start
// afterwards. Any thread.
void SetRegexRunDeadline(int milliseconds);
int GetRegexRunDeadline();

// Tells whether a run on the calling thread was stopped by a limit or the
// deadline (see above) while the watch existed, as opposed to a pattern the
// syntax rejected or a run that found nothing. Runs on other threads do not
// count. A loader keeps one around its page parsing to tell a page its
// patterns gave up on from a page they do not recognise.
class RegexLimitWatch {
public:
    RegexLimitWatch();
    bool anyRunStopped() const;

private:
    uint64_t stoppedBefore_;
};

// Tests only: every window tries exactly `startPositions` start positions
// (0, the default, restores the paced windows). Results never depend on it.
// Program-wide; affects runs that start afterwards.
void SetRegexRunWindowForTests(size_t startPositions);
