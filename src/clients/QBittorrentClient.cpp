// qBittorrent's Web API v2: a login (<address>/api/v2/auth/login) that answers
// "Ok." or "Fails." and hands out a session cookie, then the API calls with
// that cookie. Adding answers "Fails." for a torrent it already has as for
// one it will not take, so the torrent list is asked which it was.

#include "clients/ClientExchange.h"
#include "clients/ClientKinds.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUrl>

namespace {

std::string FormValue(const std::string& value)
{
    // Percent-encodes the UTF-8 text, so "&", "=" or spaces in a user name or password cannot
    // split the login form into other fields.
    return QUrl::toPercentEncoding(QString::fromStdString(value)).toStdString();
}

std::string BodyText(const ClientReply& reply)
{
    // At most the first 200 bytes of the answer, raw, passed on as the client's words.
    return std::string(reply.body.data(), std::min<size_t>(reply.body.size(), 200));
}

// Either failed is set, or headers holds the cookie line (or nothing when no usable cookie came)
// to send on every later call.
struct Session {
    std::optional<ClientOutcome> failed;
    std::vector<std::string> headers;  // the session cookie, when one came
};

Session LogIn(const std::string& base, const ClientSettings& settings)
{
    Session session;
    const std::string form = "username=" + FormValue(settings.user) + "&password=" + FormValue(settings.secret);
    const ClientReply reply =
        ClientExchange(base + "/api/v2/auth/login", {"Content-Type: application/x-www-form-urlencoded"}, Bytes(form));
    // The cases are tested in order: no answer, 403 (a banned address), then 200 with "Fails."
    // (refused credentials). Anything other than 200 with "Ok." is taken as some other program
    // answering.
    if (!reply.arrived)
        session.failed = TransportOutcome(reply);
    else if (reply.status == 403)  // too many failed logins: the address is banned for a while
        session.failed = ReplyOutcome(ClientResult::WrongCredentials, reply, BodyText(reply));
    else if (reply.status == 200 && reply.body == "Fails.")
        session.failed = ReplyOutcome(ClientResult::WrongCredentials, reply);
    else if (reply.status != 200 || reply.body != "Ok.")
        session.failed = ReplyOutcome(ClientResult::NotThatClient, reply);
    if (session.failed)
        return session;
    std::string cookie = HeaderValue(reply.headBlock, "Set-Cookie");
    // Only the first Set-Cookie header is used, cut at the first ";" so its attributes are
    // dropped: "SID=abc; HttpOnly; path=/" becomes "SID=abc".
    cookie = cookie.substr(0, cookie.find(';'));
    // A cookie longer than 512 bytes, or with spaces, control bytes or non-ASCII bytes, is not
    // echoed into a header line; later calls then go without a cookie.
    const bool plain = cookie.size() <= 512 &&
                       std::all_of(cookie.begin(), cookie.end(), [](unsigned char c) { return c > 0x20 && c < 0x7f; });
    if (!cookie.empty() && plain)
        session.headers.push_back("Cookie: " + cookie);
    return session;
}

// failed is set when the listing could not be read; otherwise there tells whether the hash is
// known, and reply is kept for the outcome.
struct Listing {
    std::optional<ClientOutcome> failed;
    bool there = false;  // the client lists the torrent
    ClientReply reply;
};

Listing Listed(const std::string& base, const Session& session, const std::string& hash)
{
    Listing listing;
    // Filtered by the hash, the answer is a JSON array that is empty unless the client holds this
    // torrent.
    listing.reply = ClientExchange(base + "/api/v2/torrents/info?hashes=" + hash, session.headers, Bytes(), true);
    const ClientReply& reply = listing.reply;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(reply.body.data(), qsizetype(reply.body.size())));
    if (!reply.arrived)
        listing.failed = TransportOutcome(reply);
    else if (reply.status == 401 || reply.status == 403)
        listing.failed = ReplyOutcome(ClientResult::WrongCredentials, reply);
    else if (reply.status != 200 || !document.isArray())
        listing.failed = ReplyOutcome(ClientResult::NotThatClient, reply);
    else
        listing.there = !document.array().isEmpty();
    return listing;
}

// A multipart/form-data body with one part: the torrent file or the link.
Bytes AddForm(const ClientItem& item, std::string& boundary)
{
    for (;;) {
        // Two random 64-bit values in hex follow the prefix. The draw repeats until the torrent
        // bytes do not contain the boundary, because a boundary inside the part would end it
        // early.
        boundary = "velmora" + QString::number(QRandomGenerator::global()->generate64(), 16).toStdString() +
                   QString::number(QRandomGenerator::global()->generate64(), 16).toStdString();
        if (item.torrent.find(boundary) == std::string::npos)
            break;
    }
    Bytes body = "--" + boundary + "\r\n";
    if (item.isMagnet()) {
        body += "Content-Disposition: form-data; name=\"urls\"\r\n\r\n" + item.magnet;
    } else {
        // The file name offered is the info-hash plus ".torrent".
        body += "Content-Disposition: form-data; name=\"torrents\"; filename=\"" + item.infoHash +
                ".torrent\"\r\nContent-Type: application/x-bittorrent\r\n\r\n" + item.torrent;
    }
    body += "\r\n--" + boundary + "--\r\n";
    return body;
}

}  // namespace

ClientOutcome SendToQBittorrent(const std::string& base, const ClientSettings& settings, const ClientItem& item)
{
    // The order is: log in, list, add, and on "Fails." list again. The first listing lets
    // AlreadyThere come back without any add.
    const Session session = LogIn(base, settings);
    if (session.failed)
        return *session.failed;
    const Listing before = Listed(base, session, item.infoHash);
    if (before.failed)
        return *before.failed;
    if (before.there)
        return ReplyOutcome(ClientResult::AlreadyThere, before.reply);
    std::string boundary;
    const Bytes form = AddForm(item, boundary);
    // The session's headers are copied, so a later listing after a failed add still sends only the
    // cookie, not the multipart type.
    std::vector<std::string> headers = session.headers;
    headers.push_back("Content-Type: multipart/form-data; boundary=" + boundary);
    const ClientReply reply = ClientExchange(base + "/api/v2/torrents/add", headers, form);
    if (!reply.arrived)
        return TransportOutcome(reply);
    if (reply.status == 401 || reply.status == 403)
        return ReplyOutcome(ClientResult::WrongCredentials, reply);
    if (reply.status == 200 && reply.body == "Ok.")
        return ReplyOutcome(ClientResult::Sent, reply);
    if (reply.status == 200 && reply.body == "Fails.") {
        // Added meanwhile by someone else, or refused.
        if (Listed(base, session, item.infoHash).there)
            return ReplyOutcome(ClientResult::AlreadyThere, reply);
        return ReplyOutcome(ClientResult::TorrentRefused, reply);
    }
    // For 415 and 400 the body carries the client's reason, which is passed on as its words.
    if (reply.status == 415 || reply.status == 400)
        return ReplyOutcome(ClientResult::TorrentRefused, reply, BodyText(reply));
    return ReplyOutcome(ClientResult::NotThatClient, reply);
}

ClientOutcome CheckQBittorrent(const std::string& base, const ClientSettings& settings)
{
    const Session session = LogIn(base, settings);
    if (session.failed)
        return *session.failed;
    const ClientReply reply = ClientExchange(base + "/api/v2/app/version", session.headers, Bytes(), true);
    if (!reply.arrived)
        return TransportOutcome(reply);
    if (reply.status == 401 || reply.status == 403)
        return ReplyOutcome(ClientResult::WrongCredentials, reply);
    if (reply.status != 200)
        return ReplyOutcome(ClientResult::NotThatClient, reply);
    // The version answer's body, up to 200 bytes, becomes the detail that DescribeClientOutcome
    // shows as the version.
    return ReplyOutcome(ClientResult::Connected, reply, BodyText(reply));
}
