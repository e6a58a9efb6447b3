#include "net/InetFetch.h"

#include "net/FetchReport.h"
#include "net/FetchTransfer.h"
#include "text/Cookies.h"
#include "text/Text.h"

#include <optional>
#include <string>

namespace {

const char kDefaultAgent[] = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
const char kCrLf[] = "\r\n";
// The response header block must fit in this many bytes with a closing zero byte.
constexpr size_t kHeaderBuffer = 5000;

Text ChooseAgent(const Text& headers)
{
    if (TextFind(headers, "User-Agent:", 1, true) == -1)
        return kDefaultAgent;
    Text agent = TextTrim(TextBetween(headers, "User-Agent:", kCrLf));
    if (agent.empty())
        agent = TextAfterColon(headers);
    // The value can take in later header lines; they must not become lines of
    // the agent header.
    return agent.substr(0, agent.find_first_of("\r\n"));
}

// The searches are case-sensitive: "accept: x" still gets "Accept: */*".
void CompleteHeaders(Text& headers, const Text& url, const Text* cookies)
{
    if (headers.empty())
        headers = "Accept: */*";
    else if (TextFind(headers, "Accept:") == -1)
        headers += Text(kCrLf) + "Accept: */*";
    if (TextFind(headers, "Referer:") == -1)
        headers += Text(kCrLf) + "Referer: " + url;
    if (TextFind(headers, "Accept-Language:") == -1)
        headers += Text(kCrLf) + "Accept-Language: zh-cn";
    if (TextFind(headers, "Content-Type:") == -1)
        headers += Text(kCrLf) + "Content-Type: application/x-www-form-urlencoded";
    if (cookies && !cookies->empty())
        headers += Text(kCrLf) + "Cookie: " + *cookies;
}

// The first name=value of every Set-Cookie line, joined by "; ".
Text CookiesFromHeaders(const Text& headers)
{
    Text cookies;
    for (const Text& line : TextSplit(headers, kCrLf)) {
        if (TextFind(line, "Set-Cookie") == -1)
            continue;
        if (TextFind(line, ";") != -1)
            cookies += TextTrim(TextBetween(line, "Set-Cookie:", ";"));
        else
            cookies += TextTrim(TextReplace(line, "Set-Cookie:", "", true));
        cookies += "; ";
    }
    if (cookies.size() >= 2)
        cookies.resize(cookies.size() - 2);
    return cookies;
}

bool IsHostChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
}

// The URL as libcurl gets it: scheme, the host and port the request connects
// to and the target, each as the URL splitters give them. A host that is no
// plain host name (a query right after it, say) can never be reached, and a
// URL with control characters would let them into the request; both fail.
std::optional<std::string> ConnectUrl(const Text& url, bool secure)
{
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f)
            return std::nullopt;
    const Text host = UrlHost(url);
    if (host.empty())
        return std::nullopt;
    for (char c : host)
        if (!IsHostChar(c))
            return std::nullopt;
    int port = UrlPort(url);
    if (port == 0)
        port = secure ? 443 : 80;  // "host:" with no digits
    if (port < 0 || port > 65535)
        return std::nullopt;
    // libcurl takes no raw space in a URL.
    const Text target = TextReplace(UrlPath(url), " ", "%20");
    const bool defaultPort = port == (secure ? 443 : 80);
    return std::string(secure ? "https://" : "http://") + host + (defaultPort ? "" : ":" + std::to_string(port)) +
           target;
}

}  // namespace

namespace {

// The request of InetFetch, with its reason and the given size limit.
Bytes Fetch(const Text& url, int method, const Text& postText, Text* cookies, Text* receivedCookies,
            Text* requestHeaders, Text* responseHeaders, bool noRedirect, Bytes* postBytes, const Text& proxy,
            size_t maxBytes, FetchReport* report)
{
    Text headersLocal, responseLocal, receivedLocal;
    Bytes bodyLocal;
    Text& headers = requestHeaders ? *requestHeaders : headersLocal;
    Text& response = responseHeaders ? *responseHeaders : responseLocal;
    Text& received = receivedCookies ? *receivedCookies : receivedLocal;
    Bytes& body = postBytes ? *postBytes : bodyLocal;

    if (method < kGet || method > kHead)
        method = kGet;
    const bool secure = TextLower(url.substr(0, 5)) == "https";
    const Text agent = ChooseAgent(headers);
    CompleteHeaders(headers, url, cookies);
    if (method != kGet && body.empty())
        body = postText;

    FetchOutcome outcome;
    if (const std::optional<std::string> connectUrl = ConnectUrl(url, secure)) {
        FetchRequest request;
        request.url = *connectUrl;
        request.method = method;
        request.headerLines = TextSplit(headers, kCrLf);
        request.agent = agent;
        request.body = method == kGet ? nullptr : &body;
        request.cookieEngine = cookies == nullptr;
        request.followRedirects = !noRedirect;
        request.proxy = proxy;
        request.caBundle = GetFetchCaBundle();
        request.maxBytes = maxBytes;
        outcome = RunFetch(request, FetchCancelScope::current(), GetFetchTimeouts());
    } else {
        outcome.failure = FetchFailure::BadAddress;
        outcome.host = UrlHost(url, true);
    }

    // A redirect that would leave TLS fails the call; its block stays readable.
    const bool ok = outcome.ok && outcome.failure != FetchFailure::RedirectLeavesTls;
    if (outcome.haveBlock && outcome.block.size() < kHeaderBuffer)
        response = outcome.block;
    else
        response = Text(kHeaderBuffer, ' ');
    response = TextReplace(response, "Set-Cookie", "Set-Cookie", true);
    received = ok ? CookiesFromHeaders(response) : Text();
    if (cookies)
        MergeCookies(*cookies, received);
    if (report) {
        report->failure = outcome.failure;
        report->httpStatus = outcome.httpStatus;
        report->host = outcome.host;
        report->limitBytes = maxBytes;
    }
    return ok ? std::move(outcome.body) : Bytes();
}

}  // namespace

Bytes InetFetch(const Text& url, int method, const Text& postText, Text* cookies, Text* receivedCookies,
                Text* requestHeaders, Text* responseHeaders, bool noRedirect, Bytes* postBytes, const Text& proxy)
{
    return Fetch(url, method, postText, cookies, receivedCookies, requestHeaders, responseHeaders, noRedirect,
                 postBytes, proxy, kPageLimit, nullptr);
}

Bytes InetFetchReported(const Text& url, FetchReport& report, int method, const Text& postText, size_t maxBytes)
{
    report = FetchReport{};
    return Fetch(url, method, postText, nullptr, nullptr, nullptr, nullptr, false, nullptr, {}, maxBytes, &report);
}
