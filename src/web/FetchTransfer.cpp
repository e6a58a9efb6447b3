#include "web/FetchTransfer.h"

#include "web/FetchCancelWaiters.h"

#include <curl/curl.h>

#include <cctype>
#include <mutex>
#include <string_view>

namespace {

constexpr long kMaxRedirects = 20;
constexpr int kPollMs = 1000;

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What the callbacks gather during one exchange (all hops).
struct Exchange {
    bool headMode = false;
    bool headDone = false;     // HEAD: the blank line of a final block came
    bool bodyStarted = false;  // lines after this are trailers, not headers
    bool blockOpen = false;    // a block began and its blank line is still to come
    int blockStatus = 0;
    std::string block;
    bool haveComplete = false;
    std::string complete;      // the last block that arrived whole
    Bytes body;
};

int StatusOf(std::string_view statusLine) {
    size_t at = statusLine.find(' ');
    if (at == std::string_view::npos) return 0;
    int status = 0;
    for (++at; at < statusLine.size() && std::isdigit(static_cast<unsigned char>(statusLine[at])); ++at) {
        status = status * 10 + (statusLine[at] - '0');
        if (status > 999) return 0;
    }
    return status;
}

// A new block starts at every status line, so the blocks of redirect hops,
// 1xx answers and a proxy's CONNECT answer are replaced by the final one.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto& ex = *static_cast<Exchange*>(user);
    const size_t n = size * count;
    if (ex.bodyStarted) return n;
    std::string_view line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.substr(0, 5) == "HTTP/") {
        ex.block.assign(line);
        ex.block += "\r\n";
        ex.blockOpen = true;
        ex.blockStatus = StatusOf(line);
        return n;
    }
    if (!ex.blockOpen) return n;
    ex.block.append(line);
    ex.block += "\r\n";
    if (line.empty()) {
        ex.blockOpen = false;
        ex.haveComplete = true;
        ex.complete = ex.block;
        // A HEAD answer has no body even though it may announce one: end the
        // transfer here instead of waiting for bytes that never come.
        if (ex.headMode && ex.blockStatus >= 200) {
            ex.headDone = true;
            return 0;
        }
    }
    return n;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& ex = *static_cast<Exchange*>(user);
    ex.bodyStarted = true;
    ex.body.append(data, size * count);
    return size * count;
}

bool IsRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The Location value of a header block, or empty.
std::string LocationOf(const std::string& block) {
    size_t start = 0;
    while (start < block.size()) {
        size_t end = block.find("\r\n", start);
        if (end == std::string::npos) end = block.size();
        std::string_view line(block.data() + start, end - start);
        size_t colon = line.find(':');
        if (colon == 8 && curl_strnequal(line.data(), "Location", 8)) {
            std::string_view value = line.substr(colon + 1);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
            return std::string(value);
        }
        start = end + 2;
    }
    return {};
}

// `location` resolved against `base`, as a browser follows it; empty when it
// cannot be resolved.
std::string Resolve(const char* base, const std::string& location) {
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

// Owns the libcurl handles of one call.
struct Handles {
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    curl_slist* headers = nullptr;
    ~Handles() {
        if (multi && easy) curl_multi_remove_handle(multi, easy);
        if (multi) curl_multi_cleanup(multi);
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }
};

// Keeps a request registered with its cancel token while it runs.
struct Registration {
    FetchCancel::Waiters* waiters = nullptr;
    CURLM* multi = nullptr;
    bool admitted = true;
    Registration(FetchCancel* token, CURLM* m) : multi(m) {
        if (!token) return;
        waiters = &FetchCancelAccess::waiters(*token);
        admitted = waiters->add(multi);
        if (!admitted) waiters = nullptr;
    }
    ~Registration() {
        if (waiters) waiters->remove(multi);
    }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
};

// curl reads a custom line "Name:" with nothing after the colon as "do not
// send Name"; "Name;" is its way to send the header with an empty value.
std::string CurlHeaderLine(const std::string& line) {
    size_t colon = line.find(':');
    if (colon == std::string::npos) return line;
    if (line.find_first_not_of(" \t", colon + 1) != std::string::npos) return line;
    return line.substr(0, colon) + ";";
}

bool HasHeader(const std::vector<std::string>& lines, std::string_view name) {
    for (const std::string& line : lines)
        if (line.size() > name.size() && line[name.size()] == ':' &&
            curl_strnequal(line.data(), name.data(), name.size()))
            return true;
    return false;
}

bool Configure(Handles& h, const FetchRequest& request, const FetchTimeouts& timeouts, Exchange& ex) {
    CURL* e = h.easy;
    for (const std::string& line : request.headerLines) {
        if (line.empty()) continue;
        curl_slist* next = curl_slist_append(h.headers, CurlHeaderLine(line).c_str());
        if (!next) return false;
        h.headers = next;
    }
    // No "Expect: 100-continue" wait before a body.
    if (!HasHeader(request.headerLines, "Expect")) {
        curl_slist* next = curl_slist_append(h.headers, "Expect:");
        if (!next) return false;
        h.headers = next;
    }

    bool ok = curl_easy_setopt(e, CURLOPT_URL, request.url.c_str()) == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    // Abort must not wait for a name lookup to finish.
    ok &= curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L) == CURLE_OK;
    // The target goes out as given, "/a/../b" included.
    ok &= curl_easy_setopt(e, CURLOPT_PATH_AS_IS, 1L) == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)) == CURLE_OK;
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
    ok &= curl_easy_setopt(e, CURLOPT_USERAGENT, request.agent.c_str()) == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_HTTPHEADER, h.headers) == CURLE_OK;
    // HEAD redirects are followed by hand (see RunFetch).
    const long follow = request.followRedirects && request.method != kHead ? 1L : 0L;
    ok &= curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, follow) == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK;
    if (request.cookieEngine) ok &= curl_easy_setopt(e, CURLOPT_COOKIEFILE, "") == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connectMs)) == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>((timeouts.stallMs + 999) / 1000)) == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader) == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_HEADERDATA, &ex) == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody) == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_WRITEDATA, &ex) == CURLE_OK;

    const bool sendsBody = request.method == kPost || (request.method == kHead && request.body && !request.body->empty());
    if (sendsBody) {
        const Bytes& body = *request.body;
        ok &= curl_easy_setopt(e, CURLOPT_POST, 1L) == CURLE_OK;
        ok &= curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())) == CURLE_OK;
        ok &= curl_easy_setopt(e, CURLOPT_POSTFIELDS, body.data()) == CURLE_OK;
    } else {
        ok &= curl_easy_setopt(e, CURLOPT_HTTPGET, 1L) == CURLE_OK;
    }
    if (request.method == kHead) ok &= curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "HEAD") == CURLE_OK;
    return ok;
}

// Runs the transfer now in `multi` to its end or to an abort.
CURLcode Drive(CURLM* multi, CURL* easy, FetchCancel* token, bool& aborted) {
    int running = 1;
    for (;;) {
        if (token && token->cancelled()) {
            aborted = true;
            return CURLE_ABORTED_BY_CALLBACK;
        }
        if (curl_multi_perform(multi, &running) != CURLM_OK) return CURLE_FAILED_INIT;
        if (running == 0) break;
        // Returns on network activity, on libcurl's own timers (connect and
        // stall limits) or at once when cancel() wakes it.
        if (curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr) != CURLM_OK) return CURLE_FAILED_INIT;
    }
    CURLcode result = CURLE_FAILED_INIT;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy) result = message->data.result;
    return result;
}

}  // namespace

FetchOutcome RunFetch(const FetchRequest& request, const std::shared_ptr<FetchCancel>& token,
                      const FetchTimeouts& timeouts) {
    FetchOutcome outcome;
    if (token && token->cancelled()) return outcome;
    InitCurlOnce();

    Handles h;
    Exchange ex;
    ex.headMode = request.method == kHead;
    if (!h.easy || !h.multi || !Configure(h, request, timeouts, ex)) return outcome;

    // Declared after `h`, so the request is unregistered before its handles go.
    Registration registration(token.get(), h.multi);
    if (!registration.admitted) return outcome;

    bool aborted = false;
    bool failed = false;
    CURLcode result = CURLE_OK;
    for (long hop = 0;; ++hop) {
        if (curl_multi_add_handle(h.multi, h.easy) != CURLM_OK) {
            failed = true;
            break;
        }
        result = Drive(h.multi, h.easy, token.get(), aborted);
        curl_multi_remove_handle(h.multi, h.easy);
        if (aborted || !ex.headDone) break;

        // A HEAD transfer ends at its header block, before libcurl would act on
        // a redirect, so redirects of HEAD requests are followed here.
        if (!request.followRedirects || !IsRedirect(ex.blockStatus)) break;
        const std::string location = LocationOf(ex.complete);
        if (location.empty()) break;
        char* current = nullptr;
        curl_easy_getinfo(h.easy, CURLINFO_EFFECTIVE_URL, &current);
        const std::string next = current ? Resolve(current, location) : std::string();
        if (next.empty() || hop + 1 > kMaxRedirects ||
            curl_easy_setopt(h.easy, CURLOPT_URL, next.c_str()) != CURLE_OK) {
            failed = true;
            break;
        }
        ex.headDone = false;
    }

    outcome.haveBlock = ex.haveComplete;
    outcome.block = std::move(ex.complete);
    const bool headEnded = ex.headDone && result == CURLE_WRITE_ERROR;
    outcome.ok = !aborted && !failed && (result == CURLE_OK || headEnded);
    if (outcome.ok) outcome.body = std::move(ex.body);
    return outcome;
}
