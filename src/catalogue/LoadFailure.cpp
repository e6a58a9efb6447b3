/*
 * Turns a LoadFailure into a GBK sentence for a person, and decides which failure a page that
 * produced nothing counts as.
 */
#include "catalogue/LoadFailure.h"

#include "text/Encodings.h"

Text DescribeLoadFailure(const LoadFailure& failure)
{
    switch (failure.kind) {
    case LoadFailure::Kind::None: return {};
    // Request failures take their wording from DescribeFetchFailure. The page kinds below put the
    // host in front.
    case LoadFailure::Kind::Request: return DescribeFetchFailure(failure.request);
    case LoadFailure::Kind::LayoutUnknown: return failure.request.host + Utf8ToGbk(" 的页面格式无法识别");
    case LoadFailure::Kind::EmptyPage: return failure.request.host + Utf8ToGbk(" 返回了空白页面");
    case LoadFailure::Kind::WrongContent: return failure.request.host + Utf8ToGbk(" 返回的不是所要的文件");
    case LoadFailure::Kind::PatternLimit: return failure.request.host + Utf8ToGbk(" 的页面解析超出限度");
    case LoadFailure::Kind::NotATorrent: return Utf8ToGbk("这一行不是种子文件");
    case LoadFailure::Kind::SubtitleGone: return Utf8ToGbk("字幕文件已不存在");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

LoadFailure PageFailure(const FetchReport& report, const Bytes& body, bool patternStopped)
{
    // The order decides the kind: a failed request beats an empty body, and an empty body beats a
    // stopped pattern. An unknown layout is what remains.
    if (!report.ok())
        return LoadFailure::fromRequest(report);
    if (body.empty())
        return LoadFailure::emptyPage(report);
    if (patternStopped)
        return LoadFailure::patternLimit(report);
    return LoadFailure::layoutUnknown(report);
}
