/*
 * Turns a FetchReport into a GBK message for a person. The host is converted to UTF-8 and joined
 * with wording chosen by the failure kind, and the whole message is converted back to GBK.
 */
#include "net/FetchReport.h"

#include "text/Encodings.h"

#include <string>

namespace {

// A size for people: whole MB, else KB, else bytes.
std::string SizeWords(size_t bytes)
{
    // Shifts truncate, so 1,572,864 bytes prints as 1 MB and 1,048,575 bytes as 1023 KB.
    if (bytes >= (size_t(1) << 20))
        return std::to_string(bytes >> 20) + " MB";
    if (bytes >= 1024)
        return std::to_string(bytes >> 10) + " KB";
    return std::to_string(bytes) + " 字节";
}

}  // namespace

Text DescribeFetchFailure(const FetchReport& report)
{
    const std::string host = GbkToUtf8(report.host);
    std::string words;
    switch (report.failure) {
    // None returns an empty Text without building or converting any message.
    case FetchFailure::None: return {};
    case FetchFailure::BadAddress: words = "网址无效"; break;
    case FetchFailure::HostNotFound: words = "无法连接 " + host + "：找不到主机"; break;
    case FetchFailure::Refused: words = "无法连接 " + host + "：连接被拒绝"; break;
    case FetchFailure::Unreachable: words = "无法连接 " + host + "：网络不可达"; break;
    case FetchFailure::ConnectTimeout: words = "无法连接 " + host + "：连接超时"; break;
    case FetchFailure::StallTimeout: words = host + " 没有响应：等待超时"; break;
    case FetchFailure::TotalTimeout: words = host + " 响应太慢：超过总时限"; break;
    case FetchFailure::Tls: words = "无法安全连接 " + host + "：证书或加密握手失败"; break;
    case FetchFailure::RedirectLeavesTls: words = host + " 要求转到不加密的 http 地址：已拒绝"; break;
    // limitBytes is read only here; with kPageLimit in force, the message names 64 MB.
    case FetchFailure::TooLarge: words = host + " 的回答太大（超过 " + SizeWords(report.limitBytes) + "）"; break;
    case FetchFailure::CutShort: words = host + " 的回答不完整：连接中断"; break;
    case FetchFailure::Cancelled: words = "请求已取消"; break;
    case FetchFailure::HttpStatus: words = host + " 回答错误：HTTP " + std::to_string(report.httpStatus); break;
    case FetchFailure::Other: words = "访问 " + host + " 失败"; break;
    }
    return Utf8ToGbk(words);
}
