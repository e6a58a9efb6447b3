// The home lists loader's hot path: a ~1 MB home page (5000 films) decoded once
// from UTF-8 to UTF-16 (WidePage) and taken apart with the film pattern, every
// group of every match read as text. BM_DecodeAndMatchFilmsThroughText takes
// the older way for comparison: the page decoded to text first, which the
// engine then converts to UTF-16. Split into its two halves as well, and set against the floor:
// plain PCRE2-16 JIT matching of the same pattern over the same text already in
// UTF-16, compiled once (BM_DecodeAndMatchAgainstPlainJit times both in turn in
// every iteration and gives their ratio).
//
// BM_MatchAgainstPlainJit does the same for the matching alone, over the sound
// page and over a hostile one: the same page behind a line of about 1 MB of
// film link openings that never close. Both the film and the rating pattern of
// the home page run there, each against its floor.
//
// Iterations take turns between two pages that differ only by a leading space:
// a loader never takes the same page apart twice in a row, and the pattern
// engine keeps the UTF-16 form of the last text it matched on the thread,
// which the very same text again would reuse.
//
//   bench_pattern --write-page=FILE   writes the page's UTF-8 bytes to FILE and
//                                     exits (bench/python_re_compare.sh uses it)
#include "pattern/RegexObject.h"
#include "pattern/WidePage.h"
#include "support/HomePageGenerator.h"
#include "text/Encodings.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kFilms = 5000;

// Ends in a real carriage return.
const Text kFilmPattern = "<a href=\"/subject/(\\d+)\\.html\" target=\"_blank\">(.*?)</a>\r";
const Text kRatingPattern = "\"allstar.*?\"></span>(\\d+\\.\\d+)";

// Page 0 is the generated page; page 1 the same after one space.
const Bytes& HomePage(int which = 0)
{
    static const Bytes pages[2] = {GenerateHomePage(kFilms), " " + GenerateHomePage(kFilms)};
    return pages[which & 1];
}

// The hostile page in the same two forms.
const Bytes& HostileHomePage(int which = 0)
{
    static const Bytes pages[2] = {GenerateHostileHomePage(kFilms), " " + GenerateHostileHomePage(kFilms)};
    return pages[which & 1];
}

template <class Subject>
size_t ReadAllGroups(const Subject& text, const Text& pattern = kFilmPattern, int* matches = nullptr)
{
    RegexObject re;
    re.create(pattern, text);
    size_t bytes = 0;
    const int count = re.matchCount();
    const int groups = re.subMatchCount();
    for (int i = 1; i <= count; ++i) {
        for (int g = 1; g <= groups; ++g)
            bytes += re.subMatchText(i, g).size();
    }
    if (matches)
        *matches = count;
    return bytes;
}

void BM_DecodeAndMatchFilms(benchmark::State& state)
{
    int which = 0;
    for (auto _ : state) {
        const WidePage page(HomePage(which++));
        benchmark::DoNotOptimize(ReadAllGroups(page));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(HomePage().size()));
}
BENCHMARK(BM_DecodeAndMatchFilms)->Unit(benchmark::kMillisecond);

// The first half alone: the page decoded once to UTF-16.
void BM_DecodePage(benchmark::State& state)
{
    int which = 0;
    for (auto _ : state) {
        const WidePage page(HomePage(which++));
        benchmark::DoNotOptimize(page.units());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(HomePage().size()));
}
BENCHMARK(BM_DecodePage)->Unit(benchmark::kMillisecond);

// The same with each block decoder this processor runs: 1 ASCII alone, 2 SSSE3,
// 3 AVX2, 4 AVX-512, 5 AVX-512 with VBMI2.
void BM_DecodePageWith(benchmark::State& state)
{
    if (!SetWidePageBlocksForTests(static_cast<WidePageBlocks>(state.range(0)))) {
        state.SkipWithError("this processor cannot run these blocks");
        return;
    }
    int which = 0;
    for (auto _ : state) {
        const WidePage page(HomePage(which++));
        benchmark::DoNotOptimize(page.units());
    }
    SetWidePageBlocksForTests(WidePageBlocks::Best);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(HomePage().size()));
}
BENCHMARK(BM_DecodePageWith)->ArgName("blocks")->DenseRange(1, 5)->Unit(benchmark::kMillisecond);

// The second half alone: the film pattern over pages already decoded.
void BM_MatchFilmsOverPage(benchmark::State& state)
{
    const WidePage pages[2] = {WidePage(HomePage(0)), WidePage(HomePage(1))};
    int which = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadAllGroups(pages[which++ & 1]));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(HomePage().size()));
}
BENCHMARK(BM_MatchFilmsOverPage)->Unit(benchmark::kMillisecond);

// The same with no group read: what the texts of the groups cost is the
// difference.
void BM_MatchFilmsOverPageWithoutTexts(benchmark::State& state)
{
    const WidePage pages[2] = {WidePage(HomePage(0)), WidePage(HomePage(1))};
    int which = 0;
    for (auto _ : state) {
        RegexObject re;
        re.create(kFilmPattern, pages[which++ & 1]);
        benchmark::DoNotOptimize(re.matchCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(HomePage().size()));
}
BENCHMARK(BM_MatchFilmsOverPageWithoutTexts)->Unit(benchmark::kMillisecond);

void BM_DecodeAndMatchFilmsThroughText(benchmark::State& state)
{
    int which = 0;
    for (auto _ : state) {
        const Text text = Utf8ToAnsi(HomePage(which++));
        benchmark::DoNotOptimize(ReadAllGroups(text));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(HomePage().size()));
}
BENCHMARK(BM_DecodeAndMatchFilmsThroughText)->Unit(benchmark::kMillisecond);

void BM_MatchFilms(benchmark::State& state)
{
    const Text texts[2] = {Utf8ToAnsi(HomePage(0)), Utf8ToAnsi(HomePage(1))};
    int which = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadAllGroups(texts[which++ & 1]));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(texts[0].size()));
}
BENCHMARK(BM_MatchFilms)->Unit(benchmark::kMillisecond);

// The floor: the film pattern compiled once with PCRE2-16 and JIT, as the
// program's default compiles it (UTF, letter case ignored), matched over the
// page already in UTF-16, both groups of every match located.
class PlainJit {
public:
    explicit PlainJit(const Text& patternText = kFilmPattern)
    {
        const std::u16string pattern(patternText.begin(), patternText.end());  // ASCII
        int error = 0;
        PCRE2_SIZE offset = 0;
        code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), PCRE2_UTF | PCRE2_CASELESS,
                              &error, &offset, nullptr);
        if (code_ && pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE) == 0)
            data_ = pcre2_match_data_create_from_pattern(code_, nullptr);
        if (data_)
            pcre2_pattern_info(code_, PCRE2_INFO_CAPTURECOUNT, &groups_);
    }
    ~PlainJit()
    {
        pcre2_match_data_free(data_);
        pcre2_code_free(code_);
    }
    bool ready() const { return data_ != nullptr; }

    // Matches left to right without overlap; returns the groups' total length
    // (units) and counts the matches.
    size_t run(const std::u16string& subject, int& matches) const
    {
        const auto* units = reinterpret_cast<PCRE2_SPTR>(subject.data());
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data_);
        size_t units16 = 0;
        PCRE2_SIZE from = 0;
        matches = 0;
        while (from <= subject.size()) {
            if (pcre2_jit_match(code_, units, subject.size(), from, 0, data_, nullptr) < 0)
                break;
            ++matches;
            for (uint32_t g = 1; g <= groups_; ++g)
                units16 += ovector[2 * g + 1] - ovector[2 * g];
            from = ovector[1] > ovector[0] ? ovector[1] : ovector[1] + 1;
        }
        return units16;
    }

    // The unit offsets of every group of every match.
    std::vector<std::pair<size_t, size_t>> groups(const std::u16string& subject) const
    {
        const auto* units = reinterpret_cast<PCRE2_SPTR>(subject.data());
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data_);
        std::vector<std::pair<size_t, size_t>> found;
        PCRE2_SIZE from = 0;
        while (from <= subject.size()) {
            if (pcre2_jit_match(code_, units, subject.size(), from, 0, data_, nullptr) < 0)
                break;
            for (uint32_t g = 1; g <= groups_; ++g)
                found.emplace_back(ovector[2 * g], ovector[2 * g + 1]);
            from = ovector[1] > ovector[0] ? ovector[1] : ovector[1] + 1;
        }
        return found;
    }

private:
    pcre2_code* code_ = nullptr;
    pcre2_match_data* data_ = nullptr;
    uint32_t groups_ = 0;
};

const std::u16string& WideHomePage(int which = 0)
{
    static const std::u16string wide[2] = {GbkToUtf16(Utf8ToAnsi(HomePage(0))), GbkToUtf16(Utf8ToAnsi(HomePage(1)))};
    return wide[which & 1];
}

const std::u16string& WideHostilePage(int which = 0)
{
    static const std::u16string wide[2] = {GbkToUtf16(Utf8ToAnsi(HostileHomePage(0))),
                                           GbkToUtf16(Utf8ToAnsi(HostileHomePage(1)))};
    return wide[which & 1];
}

// The group texts alone: every group of every film made into text from the
// decoded page, at unit offsets the floor's matching found once.
void BM_GroupTextsOfPage(benchmark::State& state)
{
    const WidePage page(HomePage());
    const PlainJit jit;
    const std::vector<std::pair<size_t, size_t>> groups =
        jit.ready() ? jit.groups(std::u16string(page.units(), page.size())) : std::vector<std::pair<size_t, size_t>>();
    if (groups.size() != 2 * kFilms) {
        state.SkipWithError("the plain pattern did not find every film");
        return;
    }
    for (auto _ : state) {
        size_t bytes = 0;
        for (const auto& [start, end] : groups)
            bytes += page.TextOf(start, end).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(groups.size()));
}
BENCHMARK(BM_GroupTextsOfPage)->Unit(benchmark::kMillisecond);

void BM_PlainJitMatchFilms(benchmark::State& state)
{
    const PlainJit jit;
    if (!jit.ready()) {
        state.SkipWithError("PCRE2 JIT is not available");
        return;
    }
    int matches = 0;
    int which = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(jit.run(WideHomePage(which++), matches));
    if (matches != kFilms)
        state.SkipWithError("the plain pattern did not find every film");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(HomePage().size()));
}
BENCHMARK(BM_PlainJitMatchFilms)->Unit(benchmark::kMillisecond);

// The calling thread's CPU time in seconds. On a loaded machine the wall clock
// also counts the time other programs held the core, which swamps a ratio of
// two sub-millisecond figures; the CPU time leaves that out.
double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Runs the program's and the floor's timing once each, the order turning from
// one call to the next so neither always runs on a warm cache; adds both to
// the totals and returns the program's time.
template <class Program, class Floor>
double TimeInTurns(bool& programFirst, Program&& program, Floor&& floor, double& programSeconds, double& floorSeconds)
{
    double programTime = 0;
    double floorTime = 0;
    if (programFirst) {
        programTime = program();
        floorTime = floor();
    } else {
        floorTime = floor();
        programTime = program();
    }
    programFirst = !programFirst;
    programSeconds += programTime;
    floorSeconds += floorTime;
    return programTime;
}

// Both in turn in every iteration, the order swapped each time: the program's
// decode and match against the floor, under the same load. The iteration time
// is the program's; the counters give both averages and their ratio, in wall-clock
// and in CPU time (cpu_ratio).
void BM_DecodeAndMatchAgainstPlainJit(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const PlainJit jit;
    if (!jit.ready()) {
        state.SkipWithError("PCRE2 JIT is not available");
        return;
    }
    double programSeconds = 0;
    double plainSeconds = 0;
    double programCpu = 0;
    double plainCpu = 0;
    bool programFirst = true;
    int matches = 0;
    int which = 0;
    for (auto _ : state) {
        const Bytes& page = HomePage(which);
        const std::u16string& wide = WideHomePage(which);
        ++which;
        auto timeProgram = [&] {
            const double cpu = ThreadCpuSeconds();
            const Clock::time_point start = Clock::now();
            const WidePage decoded(page);
            benchmark::DoNotOptimize(ReadAllGroups(decoded));
            programCpu += ThreadCpuSeconds() - cpu;
            return std::chrono::duration<double>(Clock::now() - start).count();
        };
        auto timePlain = [&] {
            const double cpu = ThreadCpuSeconds();
            const Clock::time_point start = Clock::now();
            benchmark::DoNotOptimize(jit.run(wide, matches));
            plainCpu += ThreadCpuSeconds() - cpu;
            return std::chrono::duration<double>(Clock::now() - start).count();
        };
        state.SetIterationTime(TimeInTurns(programFirst, timeProgram, timePlain, programSeconds, plainSeconds));
    }
    if (matches != kFilms)
        state.SkipWithError("the plain pattern did not find every film");
    const double n = static_cast<double>(state.iterations());
    state.counters["decode_match_ms"] = programSeconds / n * 1e3;
    state.counters["decode_match_cpu_ms"] = programCpu / n * 1e3;
    state.counters["plain_jit_cpu_ms"] = plainCpu / n * 1e3;
    state.counters["plain_jit_ms"] = plainSeconds / n * 1e3;
    state.counters["ratio"] = plainSeconds > 0 ? programSeconds / plainSeconds : 0.0;
    state.counters["cpu_ratio"] = plainCpu > 0 ? programCpu / plainCpu : 0.0;
}
BENCHMARK(BM_DecodeAndMatchAgainstPlainJit)->UseManualTime()->Unit(benchmark::kMillisecond);

// The program's matching (groups read as text) against the floor, both in
// every iteration in alternating order, over the text already decoded: page 0
// is the sound page, page 1 the hostile one; pattern 0 the film pattern,
// pattern 1 the rating pattern. The iteration time is the program's; `rows`
// counts the program's matches, which must equal the floor's (5000).
void BM_MatchAgainstPlainJit(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const bool hostile = state.range(0) == 1;
    const Text& pattern = state.range(1) == 1 ? kRatingPattern : kFilmPattern;
    const PlainJit jit(pattern);
    if (!jit.ready()) {
        state.SkipWithError("PCRE2 JIT is not available");
        return;
    }
    const Text texts[2] = {Utf8ToAnsi(hostile ? HostileHomePage(0) : HomePage(0)),
                           Utf8ToAnsi(hostile ? HostileHomePage(1) : HomePage(1))};
    double programSeconds = 0;
    double plainSeconds = 0;
    double programCpu = 0;
    double plainCpu = 0;
    bool programFirst = true;
    int rows = 0;
    int plainRows = 0;
    int which = 0;
    for (auto _ : state) {
        const Text& text = texts[which & 1];
        const std::u16string& wide = hostile ? WideHostilePage(which) : WideHomePage(which);
        ++which;
        auto timeProgram = [&] {
            const double cpu = ThreadCpuSeconds();
            const Clock::time_point start = Clock::now();
            benchmark::DoNotOptimize(ReadAllGroups(text, pattern, &rows));
            programCpu += ThreadCpuSeconds() - cpu;
            return std::chrono::duration<double>(Clock::now() - start).count();
        };
        auto timePlain = [&] {
            const double cpu = ThreadCpuSeconds();
            const Clock::time_point start = Clock::now();
            benchmark::DoNotOptimize(jit.run(wide, plainRows));
            plainCpu += ThreadCpuSeconds() - cpu;
            return std::chrono::duration<double>(Clock::now() - start).count();
        };
        state.SetIterationTime(TimeInTurns(programFirst, timeProgram, timePlain, programSeconds, plainSeconds));
    }
    if (plainRows != kFilms)
        state.SkipWithError("the plain pattern did not find every film");
    const double n = static_cast<double>(state.iterations());
    state.counters["program_ms"] = programSeconds / n * 1e3;
    state.counters["plain_jit_ms"] = plainSeconds / n * 1e3;
    state.counters["ratio"] = plainSeconds > 0 ? programSeconds / plainSeconds : 0.0;
    state.counters["cpu_ratio"] = plainCpu > 0 ? programCpu / plainCpu : 0.0;
    state.counters["rows"] = rows;
}
BENCHMARK(BM_MatchAgainstPlainJit)
    ->ArgNames({"page", "pattern"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// How long a runaway run takes to stop with a 50 ms deadline: "(a|b)*c" over
// 300 000 "a", every position costly, alone (case 0) and behind 100 000 "x"
// that each match quickly (case 1), where the run's windows grew over the
// quick stretch before the costly one began.
void BM_RunawayStops(benchmark::State& state)
{
    const Text costly = Text(300'000, 'a') + "!c";
    const Text subject = state.range(0) == 1 ? Text(100'000, 'x') + costly : costly;
    const int saved = GetRegexRunDeadline();
    SetRegexRunDeadline(50);
    bool stopped = true;
    for (auto _ : state) {
        RegexObject re;
        stopped = stopped && !re.create("x|(a|b)*c", subject);
    }
    SetRegexRunDeadline(saved);
    if (!stopped)
        state.SkipWithError("the run was not stopped");
}
BENCHMARK(BM_RunawayStops)->ArgName("after_quick_stretch")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The fixed cost of one create over a short subject: translation, compile, JIT.
void BM_CreateSmall(benchmark::State& state)
{
    const Text subject = "x?id=12&uhash=ab&z=1";
    for (auto _ : state) {
        RegexObject re;
        benchmark::DoNotOptimize(re.create("id=(\\d+)&uhash=(.*)", subject));
    }
}
BENCHMARK(BM_CreateSmall)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    constexpr const char* kWritePage = "--write-page=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kWritePage, std::strlen(kWritePage)) != 0)
            continue;
        std::ofstream out(argv[i] + std::strlen(kWritePage), std::ios::binary);
        out.write(HomePage().data(), std::streamsize(HomePage().size()));
        return out ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
