// Why a loader ended without a result, for the front end to tell the user:
// the request failed (FetchReport says how), or the page arrived but holds
// nothing the loader's patterns know, or its patterns gave up on it, or it
// arrived empty.
#pragma once

#include "net/FetchReport.h"

struct LoadFailure {
    enum class Kind {
        None,
        Request,        // the request failed; `request` says why
        LayoutUnknown,  // the page arrived but holds nothing the patterns know
        EmptyPage,      // the page arrived with an empty body
        WrongContent,   // a file was asked for and something else arrived (an HTML page, say)
        PatternLimit,   // the page arrived but a pattern ran into its limit on it (RegexObject)
        NotATorrent,    // the row names no torrent (no id and uhash): nothing was requested
        SubtitleGone,   // the subtitle site no longer has the archive (HTTP 404 or 410)
    };
    Kind kind = Kind::None;
    FetchReport request;

    bool failed() const { return kind != Kind::None; }

    static LoadFailure none() { return {}; }
    static LoadFailure fromRequest(const FetchReport& report) { return {Kind::Request, report}; }
    static LoadFailure layoutUnknown(const FetchReport& report) { return {Kind::LayoutUnknown, report}; }
    static LoadFailure emptyPage(const FetchReport& report) { return {Kind::EmptyPage, report}; }
    static LoadFailure wrongContent(const FetchReport& report) { return {Kind::WrongContent, report}; }
    static LoadFailure patternLimit(const FetchReport& report) { return {Kind::PatternLimit, report}; }
    static LoadFailure notATorrent() { return {Kind::NotATorrent, {}}; }
    static LoadFailure subtitleGone(const FetchReport& report) { return {Kind::SubtitleGone, report}; }
};

// The reason in words for a person (GBK), e.g. "无法连接 127.0.0.1:18181：连接被拒绝",
// "127.0.0.1:18181 的页面格式无法识别" or "127.0.0.1:18181 的页面解析超出限度";
// "这一行不是种子文件" and "字幕文件已不存在" for the two kinds that say it all;
// empty for Kind::None.
Text DescribeLoadFailure(const LoadFailure& failure);

// The failure of a page that produced no result: the request's own failure,
// else an empty body, else, when `patternStopped` (a RegexLimitWatch around
// the page's parsing saw a run stopped), a pattern that ran into its limit,
// else a page the patterns did not recognise. Pages that answered with HTTP
// 400 and up count as a request failure.
LoadFailure PageFailure(const FetchReport& report, const Bytes& body, bool patternStopped = false);
