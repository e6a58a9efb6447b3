// aria2's JSON-RPC at <address>/jsonrpc: every call carries the secret as its
// first parameter, "token:<secret>". A wrong token is answered HTTP 400 with
// the error "Unauthorized".

#include "clients/ClientExchange.h"
#include "clients/ClientKinds.h"

#include <QJsonArray>

namespace {

// Holds one JSON-RPC call's answer. If failed is set, the caller returns it as it is; otherwise
// result holds the answer, or error holds the server's message.
struct RpcAnswer {
    std::optional<ClientOutcome> failed;  // no usable answer
    QJsonValue result;                    // the call's result, when it succeeded
    std::string error;                    // the call's error message, when it failed
    // Kept so that later outcomes can carry this request's report.
    ClientReply reply;
};

RpcAnswer Call(const std::string& base, const ClientSettings& settings, const char* method, QJsonArray params)
{
    // aria2 takes the token as the first parameter, so it goes in front of the method's own
    // parameters. With no secret, no token is sent.
    if (!settings.secret.empty())
        params.prepend(QString::fromStdString("token:" + settings.secret));
    const QJsonObject call{{"jsonrpc", "2.0"}, {"id", "velmora"}, {"method", method}, {"params", params}};
    RpcAnswer answer;
    answer.reply = ClientExchange(base + "/jsonrpc", {"Content-Type: application/json"}, JsonBytes(call));
    const ClientReply& reply = answer.reply;
    if (!reply.arrived) {
        answer.failed = TransportOutcome(reply);
        return answer;
    }
    const std::optional<QJsonObject> object = JsonObjectOf(reply.body);
    // A body that is not a JSON-RPC 2.0 object with either a result or an error object is taken as
    // some other server and becomes NotThatClient.
    if (!object || (*object)["jsonrpc"].toString() != "2.0" ||
        !(object->contains("result") || (*object)["error"].isObject())) {
        answer.failed = ReplyOutcome(ClientResult::NotThatClient, reply);
        return answer;
    }
    if (object->contains("result")) {
        answer.result = (*object)["result"];
        return answer;
    }
    answer.error = (*object)["error"].toObject()["message"].toString().toStdString();
    // Only "Unauthorized" becomes a failure here. Any other message is left in error for the
    // caller to judge.
    if (answer.error == "Unauthorized")
        answer.failed = ReplyOutcome(ClientResult::WrongCredentials, reply);
    return answer;
}

// AlreadyThere when a download of that info-hash is active or waiting, the
// failure of the question, or nothing.
std::optional<ClientOutcome> CheckListed(const std::string& base, const ClientSettings& settings,
                                         const std::string& hash)
{
    // Asks only for infoHash. tellActive takes just the keys, while tellWaiting takes offset 0 and
    // at most 1000 entries, so waiting downloads beyond that count are not searched.
    const QJsonArray keys{"infoHash"};
    for (const bool waiting : {false, true}) {
        QJsonArray params{keys};
        if (waiting)
            params = QJsonArray{0, 1000, keys};
        const RpcAnswer answer = Call(base, settings, waiting ? "aria2.tellWaiting" : "aria2.tellActive", params);
        if (answer.failed)
            return answer.failed;
        // An error from a listing call is treated as the server not answering as aria2 does, so it
        // becomes NotThatClient with the message.
        if (!answer.error.empty())
            return ReplyOutcome(ClientResult::NotThatClient, answer.reply, answer.error);
        for (const QJsonValue& download : answer.result.toArray())
            if (download.toObject()["infoHash"].toString().toStdString() == hash)
                return ReplyOutcome(ClientResult::AlreadyThere, answer.reply);
    }
    return std::nullopt;
}

}  // namespace

ClientOutcome SendToAria2(const std::string& base, const ClientSettings& settings, const ClientItem& item)
{
    // An info-hash that is already active or waiting is reported as AlreadyThere without being
    // added again. A failed check ends the send.
    if (std::optional<ClientOutcome> listed = CheckListed(base, settings, item.infoHash))
        return *listed;
    RpcAnswer answer;
    if (item.isMagnet()) {
        // addUri takes a list of URIs, hence the array inside the parameter array. addTorrent
        // takes the torrent file as Base64 text.
        answer = Call(base, settings, "aria2.addUri", QJsonArray{QJsonArray{QString::fromStdString(item.magnet)}});
    } else {
        const QByteArray bytes(item.torrent.data(), qsizetype(item.torrent.size()));
        answer = Call(base, settings, "aria2.addTorrent", QJsonArray{QString::fromLatin1(bytes.toBase64())});
    }
    if (answer.failed)
        return *answer.failed;
    // aria2's duplicate error is recognised by its words and counts as AlreadyThere. Any other
    // error means the torrent was refused.
    if (answer.error.find("already registered") != std::string::npos)
        return ReplyOutcome(ClientResult::AlreadyThere, answer.reply);
    if (!answer.error.empty())
        return ReplyOutcome(ClientResult::TorrentRefused, answer.reply, answer.error);
    return ReplyOutcome(ClientResult::Sent, answer.reply);
}

ClientOutcome CheckAria2(const std::string& base, const ClientSettings& settings)
{
    // getVersion tests both the address and the token; the version string becomes the detail of
    // Connected.
    const RpcAnswer answer = Call(base, settings, "aria2.getVersion", {});
    if (answer.failed)
        return *answer.failed;
    if (!answer.error.empty())
        return ReplyOutcome(ClientResult::NotThatClient, answer.reply, answer.error);
    return ReplyOutcome(ClientResult::Connected, answer.reply,
                        answer.result.toObject()["version"].toString().toStdString());
}
