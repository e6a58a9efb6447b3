// The home lists loader's hot path: a ~1 MB home page (5000 films) decoded from
// UTF-8 to GBK and taken apart with the film pattern, every group of every match
// read as text. Split into its two halves as well.
//
//   bench_pattern --write-page=FILE   writes the page's UTF-8 bytes to FILE and
//                                     exits (bench/python_re_compare.sh uses it)
#include "pattern/RegexObject.h"
#include "support/HomePageGenerator.h"
#include "web/Encodings.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr int kFilms = 5000;

// Ends in a real carriage return.
const Text kFilmPattern = "<a href=\"/subject/(\\d+)\\.html\" target=\"_blank\">(.*?)</a>\r";

const Bytes& HomePage()
{
    static const Bytes page = GenerateHomePage(kFilms);
    return page;
}

size_t ReadAllGroups(const Text& text)
{
    RegexObject films;
    films.create(kFilmPattern, text);
    size_t bytes = 0;
    const int count = films.matchCount();
    for (int i = 1; i <= count; ++i) {
        bytes += films.subMatchText(i, 1).size();
        bytes += films.subMatchText(i, 2).size();
    }
    return bytes;
}

void BM_DecodeAndMatchFilms(benchmark::State& state)
{
    const Bytes& page = HomePage();
    for (auto _ : state) {
        const Text text = Utf8ToAnsi(page);
        benchmark::DoNotOptimize(ReadAllGroups(text));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size()));
}
BENCHMARK(BM_DecodeAndMatchFilms)->Unit(benchmark::kMillisecond);

void BM_MatchFilms(benchmark::State& state)
{
    const Text text = Utf8ToAnsi(HomePage());
    for (auto _ : state) benchmark::DoNotOptimize(ReadAllGroups(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_MatchFilms)->Unit(benchmark::kMillisecond);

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
        if (std::strncmp(argv[i], kWritePage, std::strlen(kWritePage)) != 0) continue;
        std::ofstream out(argv[i] + std::strlen(kWritePage), std::ios::binary);
        out.write(HomePage().data(), std::streamsize(HomePage().size()));
        return out ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
