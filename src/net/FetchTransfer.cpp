#include "net/FetchTransfer.h"

#include "net/FetchCancelWaiters.h"
#include "net/FetchConnections.h"
#include "net/FetchSharedSite.h"
#include "net/FetchStallWatch.h"
#include "net/ResponseHead.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string_view>

namespace {

constexpr long kMaxRedirects = 20;
constexpr int kPollMs = 1000;
constexpr long kTimerSlackMs = 50;

using Clock = std::chrono::steady_clock;

using StallWatch = FetchStallWatch;

// What the callbacks gather during one exchange (all hops).
struct Exchange {
    bool headMode = false;
    size_t maxBytes = kPageLimit;
    bool headDone = false;     // HEAD: the empty line of a final block came
    bool bodyStarted = false;  // lines after this are trailers, not headers
    std::string lines;         // head lines since the last empty line
    bool haveComplete = false;
    ResponseHead complete;   // the last block that arrived whole
    bool finalHead = false;  // this hop's final (>= 200) head arrived
    bool tooLarge = false;
    Bytes body;
    StallWatch stall;

    // Forget what belongs to the hop before: its body and where it stood.
    void nextHop()
    {
        stall.armed = false;
        headDone = bodyStarted = finalHead = false;
        lines.clear();
        body.clear();
    }
};

// curl hands over the head one line at a time. Every empty line ends what
// came since the one before, so each stretch is read once: the blocks of
// redirect hops, 1xx answers and a proxy's CONNECT answer are replaced by the
// final one.
size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto& ex = *static_cast<Exchange*>(user);
    const size_t n = size * count;
    ex.stall.moved();
    if (ex.bodyStarted)
        return n;
    ex.lines.append(data, n);
    if (std::string_view(data, n).find_first_not_of("\r\n") != std::string_view::npos)
        return n;
    ResponseHead head = ParseResponseHead(ex.lines);
    ex.lines.clear();
    if (!head.complete)
        return n;
    ex.haveComplete = true;
    ex.complete = std::move(head);
    if (ex.complete.final()) {
        ex.finalHead = true;
        // A HEAD answer has no body even though it may announce one: end the
        // transfer here instead of waiting for bytes that never come.
        if (ex.headMode) {
            ex.headDone = true;
            return 0;
        }
    }
    return n;
}

// Appends without ever reserving more than `limit` bytes (the string's own
// growth would double its capacity past the limit).
void AppendBounded(Bytes& body, const char* data, size_t n, size_t limit)
{
    const size_t needed = body.size() + n;
    if (needed > body.capacity()) {
        Bytes grown;
        grown.reserve(std::min(std::max(needed, body.capacity() * 2), limit));
        grown.append(body);
        body.swap(grown);
    }
    body.append(data, n);
}

size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto& ex = *static_cast<Exchange*>(user);
    const size_t n = size * count;
    ex.stall.moved();
    ex.bodyStarted = true;
    if (n > ex.maxBytes - ex.body.size()) {
        ex.tooLarge = true;
        Bytes().swap(ex.body);
        return 0;  // ends the transfer
    }
    AppendBounded(ex.body, data, n, ex.maxBytes);
    return n;
}

// The connection of a hop stands (TCP, a proxy's tunnel and TLS included)
// and the request is about to go out: the stall limit starts here.
int OnConnected(void* user, char*, char*, int, int)
{
    static_cast<Exchange*>(user)->stall.arm();
    return CURL_PREREQFUNC_OK;
}

bool IsRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// `location` resolved against `base`, as a browser follows it; empty when it
// cannot be resolved.
std::string Resolve(const char* base, const std::string& location)
{
    std::string result;
    CURLU* url = curl_url();
    char* text = nullptr;
    if (url && curl_url_set(url, CURLUPART_URL, base, 0) == CURLUE_OK &&
        curl_url_set(url, CURLUPART_URL, location.c_str(), CURLU_URLENCODE | CURLU_ALLOW_SPACE) == CURLUE_OK &&
        curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK)
        result = text;
    curl_free(text);
    curl_url_cleanup(url);
    return result;
}

// Scheme, host and port of a URL as one text, to tell whether a hop leaves
// the origin; empty when curl cannot read it.
std::string OriginOf(const std::string& url)
{
    std::string origin;
    CURLU* handle = curl_url();
    char* scheme = nullptr;
    if (handle && curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK)
        origin = std::string(scheme) + "://" + FetchHostOf(url);
    curl_free(scheme);
    curl_url_cleanup(handle);
    return origin;
}

bool IsSecure(const std::string& url)
{
    return url.size() >= 6 && curl_strnequal(url.c_str(), "https:", 6);
}

// Owns the libcurl handles of one call: its own easy handle, and either a
// multi handle (with the connection it keeps) lent by FetchConnections or the
// shared connections of an https site, which take the easy handle hop by hop.
struct Handles {
    CURL* easy = curl_easy_init();
    CURLM* multi = nullptr;
    std::string origin;  // what `multi` was lent for
    std::shared_ptr<FetchSharedSite> site;
    curl_slist* headers = nullptr;
    ~Handles()
    {
        if (multi) {
            if (easy)
                curl_multi_remove_handle(multi, easy);
            FetchConnections::instance().give(origin, multi);
        }
        if (easy)
            curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }
};

// Keeps a request registered with its cancel token while it runs.
struct Registration {
    FetchCancel::Waiters* waiters = nullptr;
    CURLM* multi = nullptr;
    bool admitted = true;
    Registration(FetchCancel* token, CURLM* m) : multi(m)
    {
        if (!token)
            return;
        waiters = &FetchCancelAccess::waiters(*token);
        admitted = waiters->add(multi);
        if (!admitted)
            waiters = nullptr;
    }
    ~Registration()
    {
        if (waiters)
            waiters->remove(multi);
    }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
};

// curl reads a custom line "Name:" with nothing after the colon as "do not
// send Name"; "Name;" is its way to send the header with an empty value.
std::string CurlHeaderLine(const std::string& line)
{
    size_t colon = line.find(':');
    if (colon == std::string::npos)
        return line;
    if (line.find_first_not_of(" \t", colon + 1) != std::string::npos)
        return line;
    return line.substr(0, colon) + ";";
}

bool HasHeader(const std::vector<std::string>& lines, std::string_view name)
{
    for (const std::string& line : lines)
        if (line.size() > name.size() && line[name.size()] == ':' &&
            curl_strnequal(line.data(), name.data(), name.size()))
            return true;
    return false;
}

bool SendsBody(const FetchRequest& request)
{
    return request.body && (request.method == kPost || !request.body->empty());
}

// The verb curl is told to send instead of its own; null for curl's own
// (GET without a body, POST with one).
const char* CustomVerb(const FetchRequest& request, bool sendsBody)
{
    if (!request.verb.empty()) {
        if (request.verb == (sendsBody ? "POST" : "GET"))
            return nullptr;
        return request.verb.c_str();
    }
    if (request.method == kHead)
        return "HEAD";
    if (request.method == kGet && sendsBody)
        return "GET";
    return nullptr;
}

// The body of one hop, and the verb of the hops after a redirect that turns
// the request into a GET.
bool ConfigureMethod(CURL* e, const FetchRequest& request, bool asGet)
{
    bool ok = true;
    const bool sendsBody = !asGet && SendsBody(request);
    if (sendsBody) {
        const Bytes& body = *request.body;
        ok &= curl_easy_setopt(e, CURLOPT_POST, 1L) == CURLE_OK;
        ok &= curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())) == CURLE_OK;
        ok &= curl_easy_setopt(e, CURLOPT_POSTFIELDS, body.data()) == CURLE_OK;
    } else {
        ok &= curl_easy_setopt(e, CURLOPT_HTTPGET, 1L) == CURLE_OK;
    }
    const char* verb = asGet ? nullptr : CustomVerb(request, sendsBody);
    ok &= curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, verb) == CURLE_OK;
    return ok;
}

bool ConfigureCredentials(CURL* e, const std::string& user, const std::string& password)
{
    if (user.empty() || password.empty())
        return true;
    bool ok = curl_easy_setopt(e, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC)) == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_USERNAME, user.c_str()) == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_PASSWORD, password.c_str()) == CURLE_OK;
    return ok;
}

// Whether a header line is a Referer naming an https page.
bool IsSecureReferer(const std::string& line)
{
    if (line.size() < 8 || line[7] != ':' || !curl_strnequal(line.c_str(), "Referer", 7))
        return false;
    const size_t value = line.find_first_not_of(" \t", 8);
    return value != std::string::npos && IsSecure(line.substr(value));
}

// The header lines of one hop to `target`, replacing those of the hop before.
bool ConfigureHeaders(Handles& h, const FetchRequest& request, const std::string& target)
{
    curl_slist* list = nullptr;
    auto add = [&list](const char* line) {
        curl_slist* next = curl_slist_append(list, line);
        if (next)
            list = next;
        return next != nullptr;
    };
    bool ok = true;
    for (const std::string& line : request.headerLines) {
        if (line.empty())
            continue;
        // An https page's address is not told to a server over plain http.
        if (!IsSecure(target) && IsSecureReferer(line))
            continue;
        ok = ok && add(CurlHeaderLine(line).c_str());
    }
    // "Name:" alone keeps curl from sending a line of its own. No
    // "Expect: 100-continue" wait before a body.
    std::vector<const char*> suppressed;
    if (!HasHeader(request.headerLines, "Expect"))
        suppressed.push_back("Expect:");
    if (request.onlyGivenHeaders) {
        if (!HasHeader(request.headerLines, "Accept"))
            suppressed.push_back("Accept:");
        if (!HasHeader(request.headerLines, "Content-Type"))
            suppressed.push_back("Content-Type:");
    }
    for (const char* line : suppressed)
        ok = ok && add(line);
    ok = ok && curl_easy_setopt(h.easy, CURLOPT_HTTPHEADER, list) == CURLE_OK;
    if (!ok) {
        curl_slist_free_all(list);
        return false;
    }
    curl_slist_free_all(h.headers);
    h.headers = list;
    return true;
}

bool ConfigureSession(CURL* e, const FetchRequest& request)
{
    bool ok = curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    // Abort must not wait for a name lookup to finish.
    ok &= curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L) == CURLE_OK;
    // HTTP/2 where a site offers it over TLS; HTTP/1.1 otherwise.
    ok &= curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS)) == CURLE_OK;
    // TLS sessions of earlier connections are resumed (null while keeping is
    // switched off: nothing shared).
    ok &= curl_easy_setopt(e, CURLOPT_SHARE, FetchConnections::instance().sessions()) == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
    if (!request.caBundle.empty()) {
        // Only these authorities: the store libcurl was built with would
        // otherwise still be searched through its CA folder.
        ok &= curl_easy_setopt(e, CURLOPT_CAINFO, request.caBundle.c_str()) == CURLE_OK;
        ok &= curl_easy_setopt(e, CURLOPT_CAPATH, static_cast<char*>(nullptr)) == CURLE_OK;
    }
    // Always explicit: left unset, libcurl would take http_proxy and no_proxy
    // from the environment.
    ok &= curl_easy_setopt(e, CURLOPT_PROXY, request.proxy.c_str()) == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_NOPROXY, "") == CURLE_OK;
    return ok;
}

bool ConfigureConnection(CURL* e, const FetchRequest& request)
{
    bool ok = curl_easy_setopt(e, CURLOPT_URL, request.url.c_str()) == CURLE_OK;
    // The target goes out as given, "/a/../b" included.
    ok &= curl_easy_setopt(e, CURLOPT_PATH_AS_IS, 1L) == CURLE_OK;
    return ok;
}

bool ConfigureRequest(CURL* e, const FetchRequest& request, Exchange& ex)
{
    bool ok = true;
    if (!request.agent.empty())
        ok &= curl_easy_setopt(e, CURLOPT_USERAGENT, request.agent.c_str()) == CURLE_OK;
    // A body announced larger than the limit ends the transfer before it is
    // read (a HEAD answer's announced size is no body).
    if (request.method != kHead)
        ok &= curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBytes)) == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader) == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_HEADERDATA, &ex) == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody) == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_WRITEDATA, &ex) == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, OnConnected) == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_PREREQDATA, &ex) == CURLE_OK;
    ok &= ConfigureMethod(e, request, false);
    return ok;
}

// The stall limit is watched by Drive; the total limit is set per hop.
bool ConfigureTimeouts(CURL* e, const FetchTimeouts& timeouts)
{
    return curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connectMs)) == CURLE_OK;
}

bool ConfigureAllCredentials(CURL* e, const FetchRequest& request)
{
    bool ok = ConfigureCredentials(e, request.userName, request.password);
    if (!request.proxyUserName.empty() && !request.proxyPassword.empty()) {
        ok &= curl_easy_setopt(e, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC)) == CURLE_OK;
        ok &= curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, request.proxyUserName.c_str()) == CURLE_OK;
        ok &= curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, request.proxyPassword.c_str()) == CURLE_OK;
    }
    return ok;
}

// Redirects are followed by RunFetch itself, hop by hop, never by curl: a
// hop may not leave https for http, which curl cannot be told.
bool ConfigureRedirects(CURL* e)
{
    bool ok = curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
    return ok;
}

// Sets every option of the request; the step whose options were refused, or None.
FetchSetup Configure(Handles& h, const FetchRequest& request, const FetchTimeouts& timeouts, Exchange& ex)
{
    CURL* e = h.easy;
    if (!ConfigureSession(e, request))
        return FetchSetup::Session;
    if (!ConfigureConnection(e, request))
        return FetchSetup::Connection;
    if (!ConfigureRequest(e, request, ex))
        return FetchSetup::Request;
    if (!ConfigureTimeouts(e, timeouts))
        return FetchSetup::Timeouts;
    if (!ConfigureAllCredentials(e, request))
        return FetchSetup::Credentials;
    if (request.cookieEngine && curl_easy_setopt(e, CURLOPT_COOKIEFILE, "") != CURLE_OK)
        return FetchSetup::Cookies;
    if (!ConfigureRedirects(e))
        return FetchSetup::Redirects;
    if (!ConfigureHeaders(h, request, request.url))
        return FetchSetup::Headers;
    return FetchSetup::None;
}

// Runs the transfer now in `multi` to its end, to an abort or to a stall
// (`stalled` set, the result a time-out).
CURLcode Drive(CURLM* multi, CURL* easy, FetchCancel* token, StallWatch& stall, bool& aborted, bool& stalled)
{
    int running = 1;
    bool activity = false;  // the last wait saw an event on the connection
    for (;;) {
        if (token && token->cancelled()) {
            aborted = true;
            return CURLE_ABORTED_BY_CALLBACK;
        }
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            return CURLE_FAILED_INIT;
        // An event means bytes came or could go out, also in the middle of a
        // header line, where no callback sees them; they have moved by now.
        if (activity)
            stall.moved();
        if (running == 0)
            break;
        int waitMs = kPollMs;
        if (stall.armed) {
            waitMs = static_cast<int>(std::min<long>(waitMs, stall.leftMs()));
            if (waitMs == 0) {
                stalled = true;
                return CURLE_OPERATION_TIMEDOUT;
            }
        }
        // Returns on network activity, on libcurl's own timers (connect and
        // total limits), when the stall limit may run out, or at once when
        // cancel() wakes it.
        int events = 0;
        if (curl_multi_poll(multi, nullptr, 0, waitMs, &events) != CURLM_OK)
            return CURLE_FAILED_INIT;
        activity = events > 0;
    }
    CURLcode result = CURLE_FAILED_INIT;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
            result = message->data.result;
    return result;
}

bool IsTlsFailure(CURLcode result)
{
    switch (result) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED: return true;
    default: return false;
    }
}

// Whether the last hop got a connection to talk over (TCP, and TLS for https).
bool Connected(CURL* easy)
{
    curl_off_t connect = 0, appConnect = 0;
    curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connect);
    curl_easy_getinfo(easy, CURLINFO_APPCONNECT_TIME_T, &appConnect);
    char* url = nullptr;
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url);
    return connect > 0 && (!url || !IsSecure(url) || appConnect > 0);
}

// Why a transfer that libcurl ended with `result` failed.
FetchFailure FailureOf(CURLcode result, CURL* easy, bool overTotal)
{
    switch (result) {
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL: return FetchFailure::BadAddress;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return FetchFailure::HostNotFound;
    case CURLE_COULDNT_CONNECT: {
        long error = 0;
        curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &error);
        return error == ECONNREFUSED ? FetchFailure::Refused : FetchFailure::Unreachable;
    }
    case CURLE_OPERATION_TIMEDOUT:
        if (overTotal)
            return FetchFailure::TotalTimeout;
        return Connected(easy) ? FetchFailure::StallTimeout : FetchFailure::ConnectTimeout;
    case CURLE_FILESIZE_EXCEEDED: return FetchFailure::TooLarge;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING: return FetchFailure::CutShort;
    default: return IsTlsFailure(result) ? FetchFailure::Tls : FetchFailure::Other;
    }
}

// How far the last hop got.
FetchStage StageOf(CURL* easy, const Exchange& ex, const FetchRequest& request, bool sendsBody)
{
    // Before the connection stands, a head can only be a proxy's answer to
    // the tunnel request.
    if (!Connected(easy))
        return FetchStage::Connecting;
    if (ex.finalHead)
        return FetchStage::Receiving;
    curl_off_t requestSize = 0, uploaded = 0;
    long headerBytes = 0;
    curl_easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &headerBytes);
    curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &uploaded);
    requestSize = sendsBody ? static_cast<curl_off_t>(request.body->size()) : 0;
    if (headerBytes <= 0 || uploaded < requestSize)
        return FetchStage::Sending;
    return FetchStage::Waiting;
}

long ElapsedMs(std::chrono::steady_clock::time_point start)
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

}  // namespace

bool FetchLibraryReady()
{
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

std::string FetchHostOf(const std::string& url)
{
    std::string result;
    CURLU* handle = curl_url();
    char* host = nullptr;
    char* port = nullptr;
    if (handle && curl_url_set(handle, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
        curl_url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(handle, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK)
        result = std::string(host) + ":" + port;
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(handle);
    return result;
}

FetchOutcome RunFetch(const FetchRequest& request, const std::shared_ptr<FetchCancel>& token,
                      const FetchTimeouts& timeouts)
{
    const auto start = std::chrono::steady_clock::now();
    FetchOutcome outcome;
    outcome.host = FetchHostOf(request.url);
    if (token && token->cancelled()) {
        outcome.failure = FetchFailure::Cancelled;
        return outcome;
    }
    if (!FetchLibraryReady()) {
        outcome.setupFailed = FetchSetup::Library;
        return outcome;
    }

    Handles h;
    Exchange ex;
    ex.stall.limitMs = std::max(1, timeouts.stallMs);
    ex.headMode = request.method == kHead;
    ex.maxBytes = request.maxBytes;
    if (!h.easy) {
        outcome.setupFailed = FetchSetup::Library;
        return outcome;
    }
    outcome.setupFailed = Configure(h, request, timeouts, ex);
    if (outcome.setupFailed != FetchSetup::None)
        return outcome;

    // A connection to the site: over https the site's shared connections
    // (one HTTP/2 connection or up to six HTTP/1.1 ones, for all calls at
    // once); over http a kept one when there is one free, else a new one once
    // fewer than six are in use for it. The wait counts towards the call's
    // total limit.
    const std::string firstOrigin = OriginOf(request.url);
    const long totalMs = std::max(1, timeouts.totalMs);
    h.origin = firstOrigin;
    if (IsSecure(request.url))
        h.site = FetchConnections::instance().shared(firstOrigin);
    if (!h.site)
        h.multi = FetchConnections::instance().take(firstOrigin, token.get(), totalMs);
    if (!h.multi && !h.site) {
        if (token && token->cancelled())
            outcome.failure = FetchFailure::Cancelled;
        else if (ElapsedMs(start) + kTimerSlackMs >= totalMs)
            outcome.failure = FetchFailure::TotalTimeout;
        else
            outcome.setupFailed = FetchSetup::Library;
        return outcome;
    }

    // Declared after `h`, so the request is unregistered before its handles go.
    Registration registration(token.get(), h.site ? h.site->multi() : h.multi);
    if (!registration.admitted) {
        outcome.failure = FetchFailure::Cancelled;
        return outcome;
    }

    bool aborted = false;
    bool stalled = false;
    bool failed = false;
    bool asGet = false;    // a redirect turned the request into a GET
    bool leftTls = false;  // a redirect from https to http was refused
    CURLcode result = CURLE_OK;
    for (long hop = 0;; ++hop) {
        // One limit for the whole call, redirect hops included.
        const long left = totalMs - ElapsedMs(start);
        if (left <= 0) {
            result = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        if (curl_easy_setopt(h.easy, CURLOPT_TIMEOUT_MS, left) != CURLE_OK) {
            outcome.setupFailed = FetchSetup::Timeouts;
            failed = true;
            break;
        }
        if (h.site) {
            FetchSharedSite::Hop run;
            run.easy = h.easy;
            run.token = token.get();
            run.stall = &ex.stall;
            run.deadline = start + std::chrono::milliseconds(totalMs);
            h.site->run(run);
            result = run.result;
            aborted = run.aborted;
            stalled = run.stalled;
        } else {
            if (curl_multi_add_handle(h.multi, h.easy) != CURLM_OK) {
                outcome.setupFailed = FetchSetup::Library;
                failed = true;
                break;
            }
            result = Drive(h.multi, h.easy, token.get(), ex.stall, aborted, stalled);
            curl_multi_remove_handle(h.multi, h.easy);
        }
        if (aborted || stalled)
            break;
        const bool completed = result == CURLE_OK || (ex.headDone && result == CURLE_WRITE_ERROR);
        if (!completed || !request.followRedirects || !IsRedirect(ex.complete.status))
            break;

        const std::string& location = ex.complete.location;
        if (location.empty())
            break;
        char* current = nullptr;
        curl_easy_getinfo(h.easy, CURLINFO_EFFECTIVE_URL, &current);
        const std::string from = current ? current : "";
        const std::string next = Resolve(from.c_str(), location);
        if (next.empty() || hop + 1 > kMaxRedirects) {
            failed = true;
            break;
        }
        // Once on TLS, a call stays on it: what it sends (cookies, the page's
        // address) and what comes back must not cross the network in the clear.
        if (IsSecure(from) && !IsSecure(next)) {
            leftTls = true;
            break;
        }
        bool ok = curl_easy_setopt(h.easy, CURLOPT_URL, next.c_str()) == CURLE_OK;
        ok &= ConfigureHeaders(h, request, next);
        // Server credentials stay with the origin they were given for.
        if (OriginOf(next) != firstOrigin) {
            ok &= curl_easy_setopt(h.easy, CURLOPT_USERNAME, static_cast<char*>(nullptr)) == CURLE_OK;
            ok &= curl_easy_setopt(h.easy, CURLOPT_PASSWORD, static_cast<char*>(nullptr)) == CURLE_OK;
        } else {
            ok &= ConfigureCredentials(h.easy, request.userName, request.password);
        }
        // As browsers do: 303 makes every method but HEAD a GET, 301 and 302
        // make a POST one.
        const int status = ex.complete.status;
        const bool isPost =
            !asGet && SendsBody(request) && (request.verb.empty() ? request.method == kPost : request.verb == "POST");
        if (!asGet && request.method != kHead && (status == 303 || ((status == 301 || status == 302) && isPost))) {
            asGet = true;
            ok &= ConfigureMethod(h.easy, request, true);
        }
        if (!ok) {
            outcome.setupFailed = FetchSetup::Redirects;
            failed = true;
            break;
        }
        ex.nextHop();
    }

    const bool headEnded = ex.headDone && result == CURLE_WRITE_ERROR;
    // A connection that closes inside the head ends the transfer without an
    // error from libcurl, but no answer came.
    if (result == CURLE_OK && !ex.finalHead)
        result = CURLE_GOT_NOTHING;
    outcome.ok = !aborted && !failed && (result == CURLE_OK || headEnded);
    outcome.haveBlock = ex.haveComplete;
    outcome.block = std::move(ex.complete.block);
    outcome.stage = outcome.ok ? FetchStage::Done : StageOf(h.easy, ex, request, !asGet && SendsBody(request));
    outcome.headThisHop = ex.finalHead && outcome.stage >= FetchStage::Receiving;
    long status = 0;
    curl_easy_getinfo(h.easy, CURLINFO_RESPONSE_CODE, &status);
    outcome.httpStatus = outcome.headThisHop ? static_cast<int>(status) : 0;
    char* effective = nullptr;
    curl_easy_getinfo(h.easy, CURLINFO_EFFECTIVE_URL, &effective);
    if (effective) {
        const std::string host = FetchHostOf(effective);
        if (!host.empty())
            outcome.host = host;
    }

    if (outcome.ok) {
        if (leftTls)
            outcome.failure = FetchFailure::RedirectLeavesTls;
        else
            outcome.failure = outcome.httpStatus >= 400 ? FetchFailure::HttpStatus : FetchFailure::None;
    } else {
        if (aborted)
            outcome.failure = FetchFailure::Cancelled;
        else if (ex.tooLarge)
            outcome.failure = FetchFailure::TooLarge;
        else if (failed)
            outcome.failure = FetchFailure::Other;
        else if (stalled)
            outcome.failure = FetchFailure::StallTimeout;
        else
            // libcurl's timers may fire a few milliseconds before the limit.
            outcome.failure = FailureOf(result, h.easy, ElapsedMs(start) + kTimerSlackMs >= totalMs);
    }
    if (outcome.headThisHop && outcome.failure != FetchFailure::TooLarge)
        outcome.body = std::move(ex.body);
    return outcome;
}
