// Page decoding: a ~1 MB home page of UTF-8 to GBK, as every loader does on
// arrival, and GBK to UTF-16 as the pattern engine does before matching.
#include "support/HomePageGenerator.h"
#include "text/Encodings.h"
#include "text/Gb18030.h"

#include <benchmark/benchmark.h>

namespace {

const Bytes& HomePage()
{
    static const Bytes page = GenerateHomePage(5000);
    return page;
}

void BM_Utf8ToAnsi(benchmark::State& state)
{
    const Bytes& page = HomePage();
    for (auto _ : state) {
        Text text = Utf8ToAnsi(page);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size()));
}
BENCHMARK(BM_Utf8ToAnsi)->Unit(benchmark::kMicrosecond);

// The same conversion through ICU's converters alone, for comparison.
void BM_Utf8ToAnsiThroughIcu(benchmark::State& state)
{
    const Bytes& page = HomePage();
    for (auto _ : state) {
        Text text = IcuUtf16ToGbk(IcuUtf8ToUtf16(page));
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size()));
}
BENCHMARK(BM_Utf8ToAnsiThroughIcu)->Unit(benchmark::kMicrosecond);

void BM_GbkToUtf16(benchmark::State& state)
{
    const Text text = Utf8ToAnsi(HomePage());
    for (auto _ : state) {
        std::u16string wide = GbkToUtf16(text);
        benchmark::DoNotOptimize(wide.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_GbkToUtf16)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
