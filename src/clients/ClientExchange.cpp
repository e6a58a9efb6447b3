/*
 * Provides shared HTTP handling for the torrent-client adapters. ClientExchange sends one request
 * and wraps the fetch outcome as a ClientReply. TransportOutcome turns a reply that never arrived
 * into a ClientResult, and ReplyOutcome builds an outcome from a reply the adapter has judged.
 * ClientBase checks and trims the user's address before the adapters append their paths,
 * HeaderValue reads one header from the head block, and ClientWords turns server text into short
 * GBK detail.
 */
#include "clients/ClientExchange.h"

#include "catalogue/ProgramInfo.h"
#include "net/FetchTransfer.h"
#include "text/Encodings.h"

#include <QUrl>

#include <algorithm>
#include <cctype>

ClientReply ClientExchange(const std::string& url, const std::vector<std::string>& headers, const Bytes& body, bool get,
                           const std::string& user, const std::string& password)
{
    // Only the given headers are sent, redirects are not followed, and the answer is capped at
    // kClientAnswerLimit. A GET sends no body.
    FetchRequest request;
    request.url = url;
    request.method = get ? kGet : kPost;
    request.headerLines = headers;
    request.onlyGivenHeaders = true;
    request.agent = std::string("Velmora/") + ProgramVersion();
    request.body = get ? nullptr : &body;
    request.followRedirects = false;
    request.userName = user;
    request.password = password;
    request.caBundle = GetFetchCaBundle();
    request.maxBytes = kClientAnswerLimit;
    // Runs under the current cancel scope and the shared fetch timeouts.
    FetchOutcome outcome = RunFetch(request, FetchCancelScope::current(), GetFetchTimeouts());

    ClientReply reply;
    reply.arrived = outcome.ok;
    reply.status = outcome.httpStatus;
    reply.headBlock = outcome.block;
    // The body is kept only when the fetch succeeded; status, head block and report are copied
    // either way.
    if (outcome.ok)
        reply.body = std::move(outcome.body);
    reply.report.failure = outcome.failure;
    reply.report.httpStatus = outcome.httpStatus;
    reply.report.host = outcome.host;
    reply.report.limitBytes = kClientAnswerLimit;
    return reply;
}

std::optional<std::string> ClientBase(const std::string& address)
{
    for (unsigned char c : address)
        if (c <= 0x20 || c >= 0x7f)
            return std::nullopt;
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    // A user name or password in the URL is refused, as are a query and a fragment, because the
    // adapters append their own paths to the base.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    const QString scheme = url.scheme();
    if (scheme != "http" && scheme != "https")
        return std::nullopt;
    std::string base = address;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}

ClientOutcome TransportOutcome(const ClientReply& reply)
{
    ClientOutcome outcome;
    outcome.request = reply.report;
    // Maps failures that came before any HTTP answer. A refused connection is read as the client
    // not running.
    switch (reply.report.failure) {
    case FetchFailure::Refused: outcome.result = ClientResult::NotRunning; break;
    case FetchFailure::ConnectTimeout:
    case FetchFailure::StallTimeout:
    case FetchFailure::TotalTimeout: outcome.result = ClientResult::TimedOut; break;
    case FetchFailure::BadAddress: outcome.result = ClientResult::BadAddress; break;
    case FetchFailure::Cancelled: outcome.result = ClientResult::Cancelled; break;
    // An answer that is too large or not HTTP is no client's answer either.
    default: outcome.result = ClientResult::RequestFailed; break;
    }
    return outcome;
}

ClientOutcome ReplyOutcome(ClientResult result, const ClientReply& reply, const std::string& words)
{
    ClientOutcome outcome;
    outcome.result = result;
    outcome.request = reply.report;
    outcome.detail = ClientWords(words);
    return outcome;
}

// Lines are split on CRLF. A line matches only when its first colon sits exactly at the name's
// length and the name matches ignoring ASCII case. For example, "content-type" finds
// "Content-Type:  text/plain " and returns "text/plain". No match gives an empty string.
std::string HeaderValue(const std::string& block, const std::string& name)
{
    size_t start = 0;
    while (start < block.size()) {
        size_t end = block.find("\r\n", start);
        if (end == std::string::npos)
            end = block.size();
        const std::string line = block.substr(start, end - start);
        start = end + 2;
        const size_t colon = line.find(':');
        if (colon != name.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < colon && same; ++i)
            same =
                std::tolower(static_cast<unsigned char>(line[i])) == std::tolower(static_cast<unsigned char>(name[i]));
        if (!same)
            continue;
        size_t from = colon + 1;
        while (from < line.size() && (line[from] == ' ' || line[from] == '\t'))
            ++from;
        size_t to = line.size();
        while (to > from && (line[to - 1] == ' ' || line[to - 1] == '\t'))
            --to;
        return line.substr(from, to - from);
    }
    return {};
}

Text ClientWords(const std::string& utf8)
{
    // At most 4096 bytes are decoded. Control and format characters are then dropped and runs of
    // white space collapsed before the text is converted to GBK.
    QString words = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(std::min<size_t>(utf8.size(), 4096)));
    QString plain;
    for (QChar c : words)
        if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
            plain += c;
    Text text = Utf8ToGbk(plain.simplified().toStdString());
    if (text.size() > 200) {
        // Cut at a character boundary: a GBK lead byte is 0x81 or above and
        // takes the byte after it (four bytes for GB18030's long form).
        size_t at = 0;
        while (at < text.size()) {
            const unsigned char c = static_cast<unsigned char>(text[at]);
            size_t width = 1;
            if (c >= 0x81)
                width = (at + 1 < text.size() && text[at + 1] >= '0' && text[at + 1] <= '9') ? 4 : 2;
            // Stops before any character that would pass 200 bytes: a two-byte character starting
            // at byte 199 leaves 199 bytes.
            if (at + width > 200)
                break;
            at += width;
        }
        text.resize(at);
    }
    return text;
}
