/*
 * Carries out a request in the style of a platform HTTP call over the shared libcurl transfer. It
 * checks and rebuilds the URL, completes and de-duplicates the header lines, and runs RunFetch
 * with limits taken from a seconds value. It then turns the outcome into a numbered message or the
 * final head's status text, the received cookies, a redirect location and the page decoded by its
 * meta charset. WinHttpFetch and WinHttpFetchReported both pack their arguments into a Call and
 * share Fetch. The first discards the FetchReport; the second returns it and passes no cookies,
 * header or location outputs.
 */
#include "net/WinHttpFetch.h"

#include "net/FetchTransfer.h"
#include "pattern/RegexObject.h"
#include "text/Cookies.h"
#include "text/Encodings.h"
#include "text/PageCharset.h"

#include <curl/curl.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <vector>

namespace {

const char kCrLf[] = "\r\n";
// Used for the connect and stall limits when the caller gives no positive seconds value.
constexpr int kDefaultTimeoutMs = 30000;
constexpr size_t kCharsetScan = 1024;
// Group 1 captures the charset name after "charset=", skipping one optional non-word character
// such as a quote.
const char kCharsetPattern[] = "<meta.+?charset=[^\\w]?([-\\w]+)";

// The numbered messages, one per step that can fail.
enum class Step {
    Platform,
    Url,
    Session,
    Connection,
    Request,
    Timeouts,
    Credentials,
    Cookies,
    Redirects,
    Headers,
    Send,
    Receive,
    Read
};

// Each text begins with its own number and goes through Utf8ToGbk. Fetch writes it into the
// caller's status text when that step fails.
Text Message(Step step)
{
    switch (step) {
    case Step::Platform: return Utf8ToGbk("700 当前系统不支持WinHttp服务!");
    case Step::Url: return Utf8ToGbk("701 解析URL地址失败!");
    case Step::Session: return Utf8ToGbk("702 创建WinHttp会话失败!");
    case Step::Connection: return Utf8ToGbk("703 创建WinHttp连接失败!");
    case Step::Request: return Utf8ToGbk("704 创建WinHttp请求失败!");
    case Step::Timeouts: return Utf8ToGbk("705 设置超时时间失败!");
    case Step::Credentials: return Utf8ToGbk("707 设置代理凭证失败!");
    case Step::Cookies: return Utf8ToGbk("708 禁止自动设置Cookies失败!");
    case Step::Redirects: return Utf8ToGbk("709 重定向设置失败!");
    case Step::Headers: return Utf8ToGbk("710 设置协议头失败!");
    case Step::Send: return Utf8ToGbk("711 发送请求失败!");
    case Step::Receive: return Utf8ToGbk("712 服务器未响应!");
    case Step::Read: return Utf8ToGbk("713 读取数据失败!");
    }
    return {};
}

// Headers and None both map to the header message. Fetch calls this only when setupFailed is not
// None.
Step StepOf(FetchSetup setup)
{
    switch (setup) {
    case FetchSetup::Library: return Step::Platform;
    case FetchSetup::Session: return Step::Session;
    case FetchSetup::Connection: return Step::Connection;
    case FetchSetup::Request: return Step::Request;
    case FetchSetup::Timeouts: return Step::Timeouts;
    case FetchSetup::Credentials: return Step::Credentials;
    case FetchSetup::Cookies: return Step::Cookies;
    case FetchSetup::Redirects: return Step::Redirects;
    case FetchSetup::Headers:
    case FetchSetup::None: break;
    }
    return Step::Headers;
}

// The URL as libcurl reads it, rebuilt without user name, password and
// fragment: what the request connects to and asks for.
struct Target {
    std::string url;   // "scheme://host[:port]/path?query", ready for curl
    std::string host;  // "host:port"
};

// Returns empty text when the part is absent or cannot be read. The result is copied into a
// std::string, so curl's buffer can be released here.
std::string Part(CURLU* handle, CURLUPart part, unsigned flags = 0)
{
    char* text = nullptr;
    std::string value;
    if (curl_url_get(handle, part, &text, flags) == CURLUE_OK && text)
        value = text;
    curl_free(text);
    return value;
}

// A space and every byte of 0x80 and above as "%" and two hex digits.
std::string EncodeTarget(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        // The two UTF-8 bytes of "é" (0xC3 0xA9) become "%C3%A9". A "%" already in the text passes
        // through unchanged, so existing escapes stay as they are.
        if (c == ' ' || c >= 0x80) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::optional<Target> SplitUrl(const Text& url)
{
    // curl reads "http:///x" as the host "x"; a URL without a host is no URL.
    const size_t authority = url.find("://");
    if (authority == std::string::npos || url.compare(authority + 3, 1, "/") == 0)
        return std::nullopt;
    CURLU* handle = curl_url();
    if (!handle)
        return std::nullopt;
    std::optional<Target> target;
    // The path as written: "/a/../b" is asked for as such.
    if (curl_url_set(handle, CURLUPART_URL, url.c_str(), CURLU_ALLOW_SPACE | CURLU_PATH_AS_IS) == CURLUE_OK) {
        const std::string scheme = Part(handle, CURLUPART_SCHEME);
        const std::string host = Part(handle, CURLUPART_HOST);
        // CURLU_DEFAULT_PORT gives the scheme's port when none is written, so the host field below
        // always carries a port.
        const std::string port = Part(handle, CURLUPART_PORT, CURLU_DEFAULT_PORT);
        std::string path = Part(handle, CURLUPART_PATH);
        // Any other scheme, or a URL for which curl gives no host or port, leaves target empty.
        // Fetch reports that as BadAddress.
        if ((scheme == "http" || scheme == "https") && !host.empty() && !port.empty()) {
            if (path.empty())
                path = "/";
            char* query = nullptr;
            const bool hasQuery = curl_url_get(handle, CURLUPART_QUERY, &query, 0) == CURLUE_OK && query;
            std::string targetText = path;
            if (hasQuery)
                targetText += std::string("?") + query;
            curl_free(query);
            const bool defaultPort = port == (scheme == "https" ? "443" : "80");
            target = Target{scheme + "://" + host + (defaultPort ? "" : ":" + port) + EncodeTarget(targetText),
                            host + ":" + port};
        }
    }
    // Reached on every path once the handle exists, so the handle is always released.
    curl_url_cleanup(handle);
    return target;
}

// Any value not listed, out-of-range ones included, is sent as GET.
const char* VerbOf(int method)
{
    switch (method) {
    case kPost: return "POST";
    case kHead: return "HEAD";
    case kPut: return "PUT";
    default: return "GET";
    }
}

// The header text: the caller's lines, then each default line whose search
// finds nothing in the text so far.
Text CompleteHeaders(const Text& requestHeaders, const Text* cookies)
{
    // The trailing CRLF lets default lines be appended directly. If the caller's text already
    // ended in CRLF, the resulting empty line is skipped by HeaderLines.
    Text headers = requestHeaders.empty() ? Text() : requestHeaders + kCrLf;
    struct Default {
        const char* lookFor;
        bool ignoreCase;
        const char* line;
    };
    static const Default kDefaults[] = {
        {"User-Agent: ", true, "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)"},
        {"Accept: ", true, "Accept: text/html, application/xhtml+xml, */*"},
        {"Accept-Encoding: ", true, "Accept-Encoding: gbk, GB2312"},
        {"Accept-Language: ", true, "Accept-Language: zh-cn"},
        {"Content-Type:", false, "Content-Type: application/x-www-form-urlencoded"},
        {"Cache-Control: ", true, "Cache-Control: no-cache"},
    };
    // Each search runs on the text built so far, so a caller's own line suppresses that default.
    // Only Content-Type is matched case-sensitively and without a trailing space.
    for (const Default& d : kDefaults)
        if (TextFind(headers, d.lookFor, 1, d.ignoreCase) == -1)
            headers += Text(d.line) + kCrLf;
    // A Cookie line the caller wrote takes precedence over the cookies argument.
    if (cookies && !cookies->empty() && TextFind(headers, "Cookie: ", 1, true) == -1)
        headers += "Cookie: " + *cookies + kCrLf;
    return headers;
}

std::string LowerName(const std::string& line, size_t colon)
{
    std::string name = line.substr(0, colon);
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return name;
}

// The header lines as set one after another, each replacing a namesake (any
// letter case) in place and an empty value removing it; nullopt for a line
// that is no header (no name, no colon, a character that cannot be in a name,
// or a stray line break).
std::optional<std::vector<std::string>> HeaderLines(const Text& headers)
{
    struct Header {
        std::string name;  // lower case
        std::string line;
    };
    std::vector<Header> set;
    for (const Text& line : TextSplit(headers, kCrLf)) {
        if (line.empty())
            continue;
        if (line.find_first_of("\r\n") != std::string::npos)
            return std::nullopt;
        const size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0)
            return std::nullopt;
        for (size_t i = 0; i < colon; ++i) {
            const unsigned char c = static_cast<unsigned char>(line[i]);
            if (c <= 0x20 || c >= 0x7f)
                return std::nullopt;
        }
        const std::string name = LowerName(line, colon);
        // A value of only blanks counts as empty. A caller's "Accept: " with no value therefore
        // stops the default Accept line in CompleteHeaders and is then dropped here, so the
        // request carries no Accept line at all.
        const bool empty = line.find_first_not_of(" \t", colon + 1) == std::string::npos;
        // A later namesake overwrites the value but keeps the earlier line's position and
        // spelling: "Accept: a" followed by "accept: b" gives "Accept: b".
        auto it = std::find_if(set.begin(), set.end(), [&](const Header& h) { return h.name == name; });
        if (empty) {
            if (it != set.end())
                set.erase(it);
        } else if (it != set.end()) {
            it->line = it->line.substr(0, colon) + line.substr(colon);
        } else {
            set.push_back({name, line});
        }
    }
    std::vector<std::string> lines;
    for (Header& h : set)
        lines.push_back(std::move(h.line));
    return lines;
}

int PhaseTimeoutMs(int timeoutSeconds)
{
    if (timeoutSeconds <= 0)
        return kDefaultTimeoutMs;
    // Multiplying in long long and capping at INT_MAX keeps a large seconds value from
    // overflowing.
    return static_cast<int>(std::min<long long>(static_cast<long long>(timeoutSeconds) * 1000, INT_MAX));
}

// The status code and reason: from the 10th character up to the first CRLF
// at or after it.
Text StatusTextOf(const Text& block)
{
    // "HTTP/1.1 200 OK\r\n" gives "200 OK". A block shorter than 10 characters, or with no CRLF
    // from index 9 on, gives empty text.
    if (block.size() < 10)
        return {};
    const size_t end = block.find(kCrLf, 9);
    if (end == std::string::npos)
        return {};
    return block.substr(9, end - 9);
}

bool StartsWithIgnoringCase(const Text& line, const char* prefix)
{
    const size_t n = std::char_traits<char>::length(prefix);
    // Both sides are lower-cased, so "location: " also matches.
    return line.size() >= n && TextLower(line.substr(0, n)) == TextLower(prefix);
}

// The page as text: the body up to its first zero byte, decoded from the
// charset a meta tag of its first 1024 bytes names.
Text PageText(const Bytes& body)
{
    // The text stops at the first zero byte, or is the whole body when there is none.
    Text text = body.substr(0, body.find('\0'));
    RegexObject charsetPattern;
    // Only the first 1024 bytes are searched. If the pattern object cannot be created on them, the
    // text comes back undecoded.
    if (!charsetPattern.create(kCharsetPattern, text.substr(0, kCharsetScan)))
        return text;
    const Text charset = charsetPattern.subMatchText(1, 1);
    // The comparison is exact, so only lower-case gbk or gb2312 is left undecoded. Any other name
    // decodes the whole body, including bytes after a zero byte, and the result is cut at its own
    // zero byte.
    if (charset.empty() || charset == "gbk" || charset == "gb2312")
        return text;
    Text decoded;
    if (!DecodeCharset(body, charset, decoded))
        return text;
    return decoded.substr(0, decoded.find('\0'));
}

// Holds references to the caller's arguments, so every referenced text must outlive the Fetch
// call.
struct Call {
    const Text& url;
    int method;
    const Text& postText;
    Text* cookies;
    Text* receivedCookies;
    const Text& requestHeaders;
    Text* responseHeaders;
    bool noRedirect;
    const Text& userName;
    const Text& password;
    const Text& proxy;
    const Text& proxyUserName;
    const Text& proxyPassword;
    int timeoutSeconds;
    Text* redirectLocation;
    Text* statusText;
    Bytes* bodyBytes;
};

Text Fetch(const Call& call, FetchReport& report)
{
    Text statusLocal;
    Text& status = call.statusText ? *call.statusText : statusLocal;
    // The report is reset first, so a reused FetchReport carries nothing over from an earlier
    // call.
    report = FetchReport{};
    report.limitBytes = kPageLimit;
    // Each early failure writes the step's message into the status text, records the failure and
    // yields empty text.
    auto fail = [&](Step step, FetchFailure failure) {
        status = Message(step);
        report.failure = failure;
        return Text();
    };

    if (!FetchLibraryReady())
        return fail(Step::Platform, FetchFailure::Other);
    const std::optional<Target> target = SplitUrl(call.url);
    if (!target)
        return fail(Step::Url, FetchFailure::BadAddress);
    // The host is recorded before the transfer so that any later failure still reports it. The
    // outcome's host replaces it below when present.
    report.host = target->host;

    const std::optional<std::vector<std::string>> lines =
        HeaderLines(CompleteHeaders(call.requestHeaders, call.cookies));
    if (!lines)
        return fail(Step::Headers, FetchFailure::Other);

    // The body goes out with every method; POST and PUT announce even an
    // empty one.
    const Bytes body = call.postText;
    const std::string verb = VerbOf(call.method);
    FetchRequest request;
    request.url = target->url;
    request.verb = verb;
    request.method = verb == "HEAD" ? kHead : (verb == "POST" || verb == "PUT") ? kPost : kGet;
    request.body = &body;
    request.headerLines = *lines;
    // With onlyGivenHeaders set and agent left empty, curl adds no lines of its own, so the lines
    // from HeaderLines are the complete header set.
    request.onlyGivenHeaders = true;
    // Supplying cookies turns the cookie engine on, the reverse of InetFetch, so cookies set by
    // one redirect hop reach the next.
    request.cookieEngine = call.cookies != nullptr;
    request.followRedirects = !call.noRedirect;
    request.proxy = call.proxy;
    request.userName = call.userName;
    request.password = call.password;
    request.proxyUserName = call.proxyUserName;
    request.proxyPassword = call.proxyPassword;
    request.caBundle = GetFetchCaBundle();
    request.maxBytes = kPageLimit;
    const int phaseMs = PhaseTimeoutMs(call.timeoutSeconds);
    // Example: 0 seconds gives 30000 ms for connect and stall, and a total of at least the
    // program's total limit. 600 seconds gives 600000 ms for all three when the program total is
    // below that.
    const FetchTimeouts timeouts{phaseMs, phaseMs, std::max(phaseMs, GetFetchTimeouts().totalMs)};
    FetchOutcome outcome = RunFetch(request, FetchCancelScope::current(), timeouts);

    report.failure = outcome.failure;
    report.httpStatus = outcome.httpStatus;
    if (!outcome.host.empty())
        report.host = outcome.host;
    // A refused libcurl option takes precedence over the stage: its step message is given with
    // failure Other, overwriting the failure copied above.
    if (outcome.setupFailed != FetchSetup::None)
        return fail(StepOf(outcome.setupFailed), FetchFailure::Other);
    if (!outcome.ok) {
        // A failure before the response head returns empty text. A failure while reading the body
        // continues with the Read message, which stays only when no final head arrived; otherwise
        // the status text below replaces it.
        switch (outcome.stage) {
        case FetchStage::Connecting:
        case FetchStage::Sending: return fail(Step::Send, outcome.failure);
        case FetchStage::Waiting: return fail(Step::Receive, outcome.failure);
        case FetchStage::Receiving:
        case FetchStage::Done: status = Message(Step::Read); break;
        }
    }
    // Without the final head there is no header block to read.
    if (!outcome.headThisHop)
        return {};

    Text block = outcome.block;
    status = StatusTextOf(block);
    // Rewrites Set-Cookie in any letter case as "Set-Cookie", so the case-sensitive search below
    // finds every such line.
    block = TextReplace(block, "Set-Cookie", "Set-Cookie", true);
    Text receivedLocal;
    Text& received = call.receivedCookies ? *call.receivedCookies : receivedLocal;
    bool appended = false;
    for (const Text& line : TextSplit(block, kCrLf)) {
        if (TextFind(line, "Set-Cookie") != -1) {
            // Takes the first name=value: "Set-Cookie: a=1; Path=/" gives "a=1".
            const Text value = TextFind(line, ";") != -1 ? TextBetween(line, "Set-Cookie:", ";")
                                                         : TextReplace(line, "Set-Cookie:", "", true);
            received += TextTrim(value) + "; ";
            appended = true;
        }
        // Each matching line overwrites the location, so the last Location line wins. substr(10)
        // drops "Location: ".
        if (call.redirectLocation && StartsWithIgnoringCase(line, "Location: "))
            *call.redirectLocation = line.substr(10);
    }
    // Only the separator written here is cut, never the caller's own text.
    if (appended)
        received.resize(received.size() - 2);
    if (call.cookies)
        MergeCookies(*call.cookies, received);
    if (call.responseHeaders)
        *call.responseHeaders = block;
    if (call.bodyBytes)
        *call.bodyBytes = outcome.body;
    // The body is returned as text even after a read failure, and then holds only what arrived.
    return PageText(outcome.body);
}

}  // namespace

Text WinHttpFetch(const Text& url, int method, const Text& postText, Text* cookies, Text* receivedCookies,
                  const Text& requestHeaders, Text* responseHeaders, bool noRedirect, const Text& userName,
                  const Text& password, const Text& proxy, const Text& proxyUserName, const Text& proxyPassword,
                  int timeoutSeconds, Text* redirectLocation, Text* statusText, Bytes* bodyBytes)
{
    // Fetch fills this report, but WinHttpFetch never returns it.
    FetchReport report;
    return Fetch({url, method, postText, cookies, receivedCookies, requestHeaders, responseHeaders, noRedirect,
                  userName, password, proxy, proxyUserName, proxyPassword, timeoutSeconds, redirectLocation, statusText,
                  bodyBytes},
                 report);
}

Text WinHttpFetchReported(const Text& url, FetchReport& report, int method, const Text& postText, int timeoutSeconds,
                          Text* statusText)
{
    // Bound by reference into the Call as the empty headers, credentials and proxy, so it must
    // live until Fetch returns.
    const Text none;
    return Fetch({url, method, postText, nullptr, nullptr, none, nullptr, false, none, none, none, none, none,
                  timeoutSeconds, nullptr, statusText, nullptr},
                 report);
}
