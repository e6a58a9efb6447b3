#include "pattern/RegexObject.h"

#include "pattern/VbPatternTranslator.h"
#include "pattern/WidePage.h"
#include "pattern/WideSubject.h"
#include "pattern/WindowPacer.h"
#include "text/Encodings.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Engine limits, measured with PCRE2 10.42. The match limit counts backtracking
// steps at one start position: it stops an exponential pattern after 20-60 ms
// with JIT (200-300 ms in the interpreter). The JIT stack is a reservation that
// takes memory only as it is used; 64 MiB lets a repeated group run over a
// million characters or so (about 20-40 bytes per repetition). A call that
// still overflows it is retried by the interpreter, whose backtracking memory
// the heap limit caps at 64 MiB (about 300 000 repetitions); that cap binds long
// before the depth limit, which stays only as a second guard. None of them
// counts across start positions: the run's deadline (below) covers that.
constexpr uint32_t kMatchLimit = 10'000'000;
constexpr uint32_t kDepthLimit = 10'000'000;
constexpr uint32_t kHeapLimitKiB = 64 * 1024;
constexpr size_t kJitStackStart = 32 * 1024;
constexpr size_t kJitStackMax = 64 * 1024 * 1024;

constexpr uint32_t kUnset = std::numeric_limits<uint32_t>::max();

std::atomic<int> g_runDeadlineMs{3000};
std::atomic<size_t> g_fixedWindow{0};

// Runs stopped by a limit or the deadline on this thread, for RegexLimitWatch.
thread_local uint64_t t_stoppedRuns = 0;

// Microseconds on the monotonic clock, read once per window.
int64_t NowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct CodeFree {
    void operator()(pcre2_code* p) const { pcre2_code_free(p); }
};
struct CompileContextFree {
    void operator()(pcre2_compile_context* p) const { pcre2_compile_context_free(p); }
};
struct MatchContextFree {
    void operator()(pcre2_match_context* p) const { pcre2_match_context_free(p); }
};
struct MatchDataFree {
    void operator()(pcre2_match_data* p) const { pcre2_match_data_free(p); }
};
struct JitStackFree {
    void operator()(pcre2_jit_stack* p) const { pcre2_jit_stack_free(p); }
};

using CodePtr = std::unique_ptr<pcre2_code, CodeFree>;
using CompileContextPtr = std::unique_ptr<pcre2_compile_context, CompileContextFree>;
using MatchContextPtr = std::unique_ptr<pcre2_match_context, MatchContextFree>;
using MatchDataPtr = std::unique_ptr<pcre2_match_data, MatchDataFree>;
using JitStackPtr = std::unique_ptr<pcre2_jit_stack, JitStackFree>;

// One JIT stack per thread, made on first use and kept until the thread ends
// (a stack may serve any number of patterns, one match at a time).
pcre2_jit_stack* ThreadJitStack()
{
    thread_local const JitStackPtr stack(pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr));
    return stack.get();
}

// "#引号" in GBK.
const Text kQuoteMarker = "#\xD2\xFD\xBA\xC5";

// '#' is never a GBK trail byte, so a plain byte search finds the marker only
// where it starts a character.
Text ReplaceQuoteMarker(const Text& pattern)
{
    Text out;
    out.reserve(pattern.size());
    size_t at = 0;
    while (true) {
        const size_t hit = pattern.find(kQuoteMarker, at);
        if (hit == Text::npos)
            break;
        out.append(pattern, at, hit - at);
        out += '"';
        at = hit + kQuoteMarker.size();
    }
    out.append(pattern, at, Text::npos);
    return out;
}

bool IsAsciiLetter(unsigned char b)
{
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

// Compares `what` with `source` at byte `at` a character at a time; with
// `ignoreCase`, single-byte ASCII letters match their other case (never the
// bytes of a multi-byte character).
bool SameTextAt(const Text& source, size_t at, const Text& what, bool ignoreCase)
{
    size_t j = 0;
    while (j < what.size()) {
        if (at >= source.size())
            return false;
        const auto length = static_cast<size_t>(CharLength(what, j));
        if (static_cast<size_t>(CharLength(source, at)) != length)
            return false;
        if (length == 1) {
            auto a = static_cast<unsigned char>(source[at]);
            auto b = static_cast<unsigned char>(what[j]);
            if (a != b && !(ignoreCase && IsAsciiLetter(a) && (a | 0x20) == (b | 0x20)))
                return false;
        } else if (source.compare(at, length, what, j, length) != 0) {
            return false;
        }
        at += length;
        j += length;
    }
    return true;
}

// Byte offset of the first occurrence of `what` at or after `from`, stepping a
// character at a time; -2 when there is none.
int FindFrom(const Text& source, const Text& what, size_t from, bool ignoreCase)
{
    for (size_t at = from; at < source.size(); at += static_cast<size_t>(CharLength(source, at))) {
        if (SameTextAt(source, at, what, ignoreCase))
            return static_cast<int>(at);
    }
    return -2;
}

// The match offsets of the last object freed on this thread, kept up to some
// megabytes: a page's thousands of matches would otherwise grow fresh memory
// by copying, run after run, and take a page fault for every 4 KiB of it.
constexpr size_t kKeepSpans = size_t(1) << 20;
thread_local std::vector<uint32_t> t_spareSpans;

bool IsPairAt(const char16_t* units, size_t length, size_t at)
{
    return at + 1 < length && units[at] >= 0xD800 && units[at] <= 0xDBFF && units[at + 1] >= 0xDC00 &&
           units[at + 1] <= 0xDFFF;
}

}  // namespace

struct RegexObject::State {
    Text pattern;
    // The subject: a text, or a page's UTF-16 units (then `subject` is made
    // only when a position or a replacement asks for the whole text).
    mutable Text subject;
    const WidePage* page = nullptr;
    mutable bool subjectMade = true;
    bool ignoreCase = true;
    bool succeeded = false;
    int groupCount = 0;
    int matchCount = 0;
    // Per match, groupCount + 1 pairs of offsets (the whole match first): bytes
    // of `subject`, or units of `page`; kUnset for a group that took no part.
    std::vector<uint32_t> spans = std::exchange(t_spareSpans, {});

    ~State()
    {
        if (spans.capacity() <= kKeepSpans && spans.capacity() > t_spareSpans.capacity()) {
            spans.clear();
            t_spareSpans = std::move(spans);
        }
    }

    size_t SpanIndex(int match, int group) const { return (static_cast<size_t>(match) * (groupCount + 1) + group) * 2; }

    bool HasGroup(int matchIndex, int groupIndex) const
    {
        return succeeded && matchIndex >= 1 && matchIndex <= matchCount && groupIndex >= 0 && groupIndex <= groupCount;
    }

    // Start and end byte offsets of a group of a 1-based match, or false when
    // the group is out of range or unset.
    bool Span(int matchIndex, int groupIndex, uint32_t& start, uint32_t& end) const
    {
        if (!HasGroup(matchIndex, groupIndex))
            return false;
        const size_t k = SpanIndex(matchIndex - 1, groupIndex);
        start = spans[k];
        end = spans[k + 1];
        return start != kUnset;
    }

    // The text between two offsets of the subject.
    Text Piece(size_t start, size_t end) const
    {
        return page ? page->TextOf(start, end) : subject.substr(start, end - start);
    }

    size_t SubjectEnd() const { return page ? page->size() : subject.size(); }

    // Byte offset in the subject text of an offset of `spans`.
    size_t ByteOffset(size_t offset) const { return page ? page->ByteOffset(offset) : offset; }

    const Text& SubjectText() const
    {
        if (!subjectMade) {
            subject = page->TextOf(0, page->size());
            subjectMade = true;
        }
        return subject;
    }

    Text GroupText(int matchIndex, int groupIndex) const
    {
        uint32_t start = 0, end = 0;
        if (!Span(matchIndex, groupIndex, start, end))
            return {};
        return Piece(start, end);
    }

    bool Run(const Text& patternText, bool multiline, bool global);
};

bool RegexObject::State::Run(const Text& patternText, bool multiline, bool global)
{
    if (SubjectEnd() >= kUnset)
        return false;

    const int64_t startedUs = NowUs();
    const int64_t deadlineUs = startedUs + int64_t(g_runDeadlineMs.load(std::memory_order_relaxed)) * 1000;

    const std::optional<std::u16string> translated = TranslateVbPattern(GbkToUtf16(patternText), multiline);
    if (!translated)
        return false;

    CompileContextPtr compileContext(pcre2_compile_context_create(nullptr));
    if (!compileContext)
        return false;
    pcre2_set_newline(compileContext.get(), PCRE2_NEWLINE_LF);
    // The offset limit is what bounds each call to one window of start positions.
    uint32_t options = PCRE2_UTF | PCRE2_ALT_BSUX | PCRE2_MATCH_UNSET_BACKREF | PCRE2_DOLLAR_ENDONLY |
                       PCRE2_NEVER_BACKSLASH_C | PCRE2_NEVER_UCP | PCRE2_USE_OFFSET_LIMIT;
    if (ignoreCase)
        options |= PCRE2_CASELESS;
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    CodePtr code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated->data()), translated->size(), options,
                               &errorCode, &errorOffset, compileContext.get()));
    if (!code)
        return false;
    // Without JIT (no memory for it, unsupported machine) the interpreter runs.
    const bool jit = pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE) == 0;

    uint32_t captures = 0;
    pcre2_pattern_info(code.get(), PCRE2_INFO_CAPTURECOUNT, &captures);

    MatchDataPtr matchData(pcre2_match_data_create_from_pattern(code.get(), nullptr));
    MatchContextPtr matchContext(pcre2_match_context_create(nullptr));
    pcre2_jit_stack* jitStack = ThreadJitStack();
    if (!matchData || !matchContext)
        return false;
    pcre2_set_match_limit(matchContext.get(), kMatchLimit);
    pcre2_set_depth_limit(matchContext.get(), kDepthLimit);
    pcre2_set_heap_limit(matchContext.get(), kHeapLimitKiB);
    if (jitStack)
        pcre2_jit_stack_assign(matchContext.get(), nullptr, jitStack);

    // A text is converted here (positions then map back to its bytes); a
    // page's units are matched as they are.
    std::optional<WideSubject> wide;
    if (!page)
        wide.emplace(subject);
    const char16_t* subjectUnits = page ? page->units() : wide->units();
    const auto* units = reinterpret_cast<PCRE2_SPTR>(subjectUnits);
    const size_t length = page ? page->size() : wide->size();
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(matchData.get());
    groupCount = static_cast<int>(captures);

    auto stopped = [&] {
        // A limit, the deadline, or no memory: the run fails as a whole.
        spans.clear();
        matchCount = 0;
        ++t_stoppedRuns;
        return false;
    };

    // The start positions go in windows (WindowPacer.h) with the clock read
    // between two. The pacing counts the engine's time only; the deadline
    // counts everything.
    WindowPacer pacer(g_fixedWindow.load(std::memory_order_relaxed));
    int64_t windowStartUs = NowUs();
    size_t from = 0;
    while (from <= length) {
        // The offset limit counts the window's last start position in.
        size_t last = pacer.lastStart(from, subjectUnits, length);
        // A window never ends inside a surrogate pair: the next one would
        // start on its second half.
        if (IsPairAt(subjectUnits, length, last))
            ++last;
        pcre2_set_offset_limit(matchContext.get(), last);
        int calls = 0;
        while (from <= last) {
            ++calls;
            // The JIT entry skips the argument checks of pcre2_match, which
            // cost more than a quick match; the units are valid UTF-16.
            int rc = jit ? pcre2_jit_match(code.get(), units, length, from, 0, matchData.get(), matchContext.get())
                         : pcre2_match(code.get(), units, length, from, PCRE2_NO_UTF_CHECK, matchData.get(),
                                       matchContext.get());
            if (rc == PCRE2_ERROR_JIT_STACKLIMIT) {
                rc = pcre2_match(code.get(), units, length, from, PCRE2_NO_UTF_CHECK | PCRE2_NO_JIT, matchData.get(),
                                 matchContext.get());
            }
            if (rc == PCRE2_ERROR_NOMATCH) {
                from = last + 1;
                break;
            }
            if (rc < 0)
                return stopped();
            for (uint32_t g = 0; g <= captures; ++g) {
                const PCRE2_SIZE start = ovector[2 * g];
                const PCRE2_SIZE end = ovector[2 * g + 1];
                if (start == PCRE2_UNSET || end < start) {
                    spans.push_back(kUnset);
                    spans.push_back(kUnset);
                } else {
                    spans.push_back(wide ? wide->ByteOffset(start) : static_cast<uint32_t>(start));
                    spans.push_back(wide ? wide->ByteOffset(end) : static_cast<uint32_t>(end));
                }
            }
            ++matchCount;
            if (!global)
                return true;
            const size_t start = ovector[0];
            const size_t end = ovector[1] < start ? start : ovector[1];
            // After an empty match the run goes on one character later.
            from = end > start ? end : end + (IsPairAt(subjectUnits, length, end) ? 2 : 1);
        }
        if (from > length)
            break;
        // A finished run keeps its result; one with more to try stops here
        // once its time is up.
        const int64_t nowUs = NowUs();
        if (nowUs >= deadlineUs)
            return stopped();
        pacer.took(nowUs - windowStartUs, calls);
        windowStartUs = nowUs;
    }
    return true;
}

void SetRegexRunDeadline(int milliseconds)
{
    g_runDeadlineMs.store(milliseconds < 1 ? 1 : milliseconds, std::memory_order_relaxed);
}

int GetRegexRunDeadline()
{
    return g_runDeadlineMs.load(std::memory_order_relaxed);
}

void SetRegexRunWindowForTests(size_t startPositions)
{
    g_fixedWindow.store(startPositions, std::memory_order_relaxed);
}

RegexLimitWatch::RegexLimitWatch() : stoppedBefore_(t_stoppedRuns) {}

bool RegexLimitWatch::anyRunStopped() const
{
    return t_stoppedRuns != stoppedBefore_;
}

RegexObject::RegexObject() = default;
RegexObject::~RegexObject() = default;

bool RegexObject::create(const Text& patternText, const Text& subjectText, bool caseSensitive, bool multiline,
                         bool global, bool quoteMarker)
{
    state_ = std::make_unique<State>();
    state_->subject = subjectText;
    return run(patternText, caseSensitive, multiline, global, quoteMarker);
}

bool RegexObject::create(const Text& patternText, const WidePage& page, bool caseSensitive, bool multiline, bool global,
                         bool quoteMarker)
{
    state_ = std::make_unique<State>();
    state_->page = &page;
    state_->subjectMade = false;
    return run(patternText, caseSensitive, multiline, global, quoteMarker);
}

bool RegexObject::run(const Text& patternText, bool caseSensitive, bool multiline, bool global, bool quoteMarker)
{
    State& state = *state_;
    state.pattern = quoteMarker ? ReplaceQuoteMarker(patternText) : patternText;
    state.ignoreCase = !caseSensitive;
    state.succeeded = state.Run(state.pattern, multiline, global);
    if (!state.succeeded) {
        state.spans.clear();
        state.matchCount = 0;
    }
    return state.succeeded;
}

Text RegexObject::pattern() const
{
    return state_ ? state_->pattern : Text();
}

Text RegexObject::replace(const Text& replacementText) const
{
    if (!state_ || !state_->succeeded)
        return {};
    const State& state = *state_;
    Text out;
    out.reserve(state.SubjectEnd());
    size_t copied = 0;
    for (int m = 1; m <= state.matchCount; ++m) {
        uint32_t start = 0, end = 0;
        state.Span(m, 0, start, end);
        out += state.Piece(copied, start);
        // '$' and the digits are never GBK trail bytes, so the bytes are read
        // one at a time.
        const Text& r = replacementText;
        for (size_t i = 0; i < r.size();) {
            if (r[i] != '$' || i + 1 >= r.size()) {
                out += r[i++];
                continue;
            }
            const char next = r[i + 1];
            if (next == '$') {
                out += '$';
                i += 2;
            } else if (next == '&') {
                out += state.Piece(start, end);
                i += 2;
            } else if (next >= '0' && next <= '9') {
                const int first = next - '0';
                if (i + 2 < r.size() && r[i + 2] >= '0' && r[i + 2] <= '9') {
                    const int two = first * 10 + (r[i + 2] - '0');
                    if (two >= 1 && two <= state.groupCount) {
                        out += state.GroupText(m, two);
                        i += 3;
                        continue;
                    }
                }
                if (first >= 1 && first <= state.groupCount) {
                    out += state.GroupText(m, first);
                    i += 2;
                } else {
                    out += r[i++];
                }
            } else {
                out += r[i++];
            }
        }
        copied = end;
    }
    out += state.Piece(copied, state.SubjectEnd());
    return out;
}

int RegexObject::matchCount() const
{
    return state_ && state_->succeeded ? state_->matchCount : 0;
}

Text RegexObject::matchText(int matchIndex, int* position) const
{
    uint32_t start = 0, end = 0;
    const bool found = state_ && state_->Span(matchIndex, 0, start, end);
    if (position)
        *position = found && end > start ? static_cast<int>(state_->ByteOffset(start)) : 0;
    return found ? state_->Piece(start, end) : Text();
}

Text RegexObject::subMatchText(int matchIndex, int groupIndex, int* position) const
{
    if (!state_ || groupIndex < 1) {
        if (position)
            *position = 0;
        return {};
    }
    const State& state = *state_;
    Text text = state.GroupText(matchIndex, groupIndex);
    if (position) {
        if (text.empty()) {
            *position = 0;
        } else {
            uint32_t matchStart = 0, matchEnd = 0;
            state.Span(matchIndex, 0, matchStart, matchEnd);
            // The search for the group's text deliberately ignores letter case
            // when the pattern respected it and respects it when the pattern
            // ignored it, as the program has always reported it. Only the
            // reported position depends on this, never the text.
            *position = FindFrom(state.SubjectText(), text, state.ByteOffset(matchStart), !state.ignoreCase);
        }
    }
    return text;
}

int RegexObject::subMatchCount() const
{
    return state_ && state_->succeeded && state_->matchCount > 0 ? state_->groupCount : 0;
}
