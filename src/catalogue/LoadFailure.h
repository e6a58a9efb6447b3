// Why a loader ended without a result, for the front end to tell the user:
// the request failed (FetchReport says how), or the page arrived but holds
// nothing the loader's patterns know, or it arrived empty.
#pragma once

#include "web/FetchReport.h"

struct LoadFailure {
    enum class Kind {
        None,
        Request,         // the request failed; `request` says why
        LayoutUnknown,   // the page arrived but holds nothing the patterns know
        EmptyPage,       // the page arrived with an empty body
        WrongContent,    // a file was asked for and something else arrived (an HTML page, say)
    };
    Kind kind = Kind::None;
    FetchReport request;

    bool failed() const { return kind != Kind::None; }

    static LoadFailure none() { return {}; }
    static LoadFailure fromRequest(const FetchReport& report) { return {Kind::Request, report}; }
    static LoadFailure layoutUnknown(const FetchReport& report) { return {Kind::LayoutUnknown, report}; }
    static LoadFailure emptyPage(const FetchReport& report) { return {Kind::EmptyPage, report}; }
    static LoadFailure wrongContent(const FetchReport& report) { return {Kind::WrongContent, report}; }
};

// The reason in words for a person (GBK), e.g. "无法连接 127.0.0.1:18181：连接被拒绝"
// or "127.0.0.1:18181 的页面格式无法识别"; empty for Kind::None.
Text DescribeLoadFailure(const LoadFailure& failure);

// The failure of a page that produced no result: the request's own failure,
// else an empty body, else a page the patterns did not recognise. Pages that
// answered with HTTP 400 and up count as a request failure.
LoadFailure PageFailure(const FetchReport& report, const Bytes& body);
