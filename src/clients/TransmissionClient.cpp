// Transmission's RPC: JSON posted to <address>/transmission/rpc. The first
// request of a session is answered 409 with the session id to send along (a
// guard against cross-site requests); the request is then repeated once with it.

#include "clients/ClientExchange.h"
#include "clients/ClientKinds.h"

#include <QJsonArray>

namespace {

// Carries the session id, both in the 409 answer and on the repeated request.
constexpr const char* kSessionHeader = "X-Transmission-Session-Id";

bool PlainToken(const std::string& value)
{
    // Accepts 1 to 256 printable ASCII characters without spaces; any other session id is not put
    // into a header line.
    if (value.empty() || value.size() > 256)
        return false;
    for (unsigned char c : value)
        if (c <= 0x20 || c >= 0x7f)
            return false;
    return true;
}

// Either failed is set, or object is the answer's JSON with a string "result"; reply is the last
// exchange, kept for the outcome.
struct RpcAnswer {
    std::optional<ClientOutcome> failed;  // set when there is no usable answer
    QJsonObject object;
    ClientReply reply;
};

RpcAnswer Call(const std::string& base, const ClientSettings& settings, const QJsonObject& call)
{
    const std::string url = base + "/transmission/rpc";
    const Bytes body = JsonBytes(call);
    std::vector<std::string> headers{"Content-Type: application/json"};
    RpcAnswer answer;
    // At most two exchanges: the first may be answered 409 with the id, and the second sends it. A
    // second 409 is taken as some other program answering.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The credentials go along on both attempts.
        answer.reply = ClientExchange(url, headers, body, false, settings.user, settings.secret);
        const ClientReply& reply = answer.reply;
        if (!reply.arrived) {
            answer.failed = TransportOutcome(reply);
            return answer;
        }
        // Any status other than 409 ends the loop and is judged below.
        if (reply.status != 409)
            break;
        const std::string session = HeaderValue(reply.headBlock, kSessionHeader);
        if (attempt == 1 || !PlainToken(session)) {
            answer.failed = ReplyOutcome(ClientResult::NotThatClient, reply);
            return answer;
        }
        // The header list grows only once, because a second 409 returns before this line.
        headers.push_back(std::string(kSessionHeader) + ": " + session);
    }
    const ClientReply& reply = answer.reply;
    // 401 or 403 on the final exchange means the credentials were refused.
    if (reply.status == 401 || reply.status == 403) {
        answer.failed = ReplyOutcome(ClientResult::WrongCredentials, reply);
        return answer;
    }
    const std::optional<QJsonObject> object = JsonObjectOf(reply.body);
    // A 200 answer whose JSON has no string "result" is not taken as Transmission's RPC.
    if (reply.status != 200 || !object || !(*object)["result"].isString()) {
        answer.failed = ReplyOutcome(ClientResult::NotThatClient, reply);
        return answer;
    }
    answer.object = *object;
    return answer;
}

}  // namespace

ClientOutcome SendToTransmission(const std::string& base, const ClientSettings& settings, const ClientItem& item)
{
    QJsonObject arguments;
    if (item.isMagnet())
        arguments["filename"] = QString::fromStdString(item.magnet);
    else
        arguments["metainfo"] =
            QString::fromLatin1(QByteArray(item.torrent.data(), qsizetype(item.torrent.size())).toBase64());
    const RpcAnswer answer = Call(base, settings, QJsonObject{{"method", "torrent-add"}, {"arguments", arguments}});
    if (answer.failed)
        return *answer.failed;
    const std::string result = answer.object["result"].toString().toStdString();
    const QJsonObject added = answer.object["arguments"].toObject();
    // Older versions said "duplicate torrent" instead of success.
    if (added.contains("torrent-duplicate") || result == "duplicate torrent")
        return ReplyOutcome(ClientResult::AlreadyThere, answer.reply);
    if (result == "success" && added.contains("torrent-added"))
        return ReplyOutcome(ClientResult::Sent, answer.reply);
    // Any other result string becomes the detail shown as the client's reason.
    return ReplyOutcome(ClientResult::TorrentRefused, answer.reply, result);
}

ClientOutcome CheckTransmission(const std::string& base, const ClientSettings& settings)
{
    const QJsonObject call{{"method", "session-get"}, {"arguments", QJsonObject{{"fields", QJsonArray{"version"}}}}};
    const RpcAnswer answer = Call(base, settings, call);
    if (answer.failed)
        return *answer.failed;
    if (answer.object["result"].toString() != "success")
        return ReplyOutcome(ClientResult::NotThatClient, answer.reply);
    // The detail is arguments.version, empty when the answer lacks it.
    return ReplyOutcome(ClientResult::Connected, answer.reply,
                        answer.object["arguments"].toObject()["version"].toString().toStdString());
}
