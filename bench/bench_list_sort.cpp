// Sorting and filtering a full film list (100 000 rows, the row limit) through
// its header's proxy: by title (the user's collation), by rating (numbers),
// back to the site's order, and a filter word narrowing it.
#include "app/GbkQt.h"
#include "app/lists/ReportList.h"
#include "app/startup/Velmora.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// Times a list filled to its row limit: sorting by one column and back again, and setting then
// clearing a filter word, three iterations each. FullList builds a fresh list for each benchmark,
// its titles cycling through five names. main creates the Qt application and a Velmora before any
// benchmark runs.
std::unique_ptr<ReportList> FullList()
{
    auto list =
        std::make_unique<ReportList>(std::vector<ListColumn>{{"序号", 40}, {"片名", 180}, {"豆瓣评分", 60}}, nullptr);
    list->setTitleColumn(1);
    list->setColumnOrder(0, ColumnOrder::SiteOrder);
    list->setColumnOrder(2, ColumnOrder::Number);
    std::vector<std::vector<Text>> rows;
    const Text names[] = {Gbk("雾港来信"), Gbk("无人车站"), Gbk("北纬三十度"), "The Empty Station", "Foggy Harbor"};
    for (int i = 0; i < ReportList::kRowLimit; ++i) {
        // 7919 shares no factor with 100 000, so n takes each value once, in a scrambled order: i
        // = 1 and i = 2 give 7919 and 15838.
        const int n = (i * 7919) % 100000;
        rows.push_back({Text(), names[n % 5] + " " + std::to_string(n), std::to_string(n % 100 / 10.0)});
    }
    list->appendRows(rows, 0);
    return list;
}

void SortFullList(benchmark::State& state)
{
    const auto list = FullList();
    const int column = static_cast<int>(state.range(0));
    for (auto _ : state) {
        list->sortBy(column, Qt::AscendingOrder);
        // Sorting by -1 after each column sort means every iteration starts its column sort from
        // the same order.
        list->sortBy(-1, Qt::AscendingOrder);
    }
    state.SetLabel(column == 1 ? "title, collation" : column == 2 ? "rating, numbers" : "site order");
}
BENCHMARK(SortFullList)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

void FilterFullList(benchmark::State& state)
{
    const auto list = FullList();
    for (auto _ : state) {
        list->setFilterText(QStringLiteral("harbor 1"));
        list->setFilterText({});
    }
}
BENCHMARK(FilterFullList)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    // A platform that is already set is kept; otherwise Qt runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Velmora velmora;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
