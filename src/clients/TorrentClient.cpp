/*
 * Names and parses client kinds, and builds ClientItems from torrent bytes or magnet links through
 * libtorrent's magnet parsing. It checks the address once with ClientBase and hands each send or
 * check to that kind's own function along with the joined base. It also turns an outcome into a
 * message: the words are composed in UTF-8 and converted to GBK once at the end, because the
 * request host and the client's detail arrive in GBK. JsonObjectOf and JsonBytes are shared by the
 * kinds.
 */
#include "clients/TorrentClient.h"

#include "catalogue/MagnetLink.h"
#include "clients/ClientExchange.h"
#include "clients/ClientKinds.h"
#include "text/Encodings.h"

#include <QJsonDocument>

#include <libtorrent/magnet_uri.hpp>

#include <sstream>

const char* ClientKindName(ClientKind kind)
{
    switch (kind) {
    case ClientKind::Transmission: return "transmission";
    case ClientKind::QBittorrent: return "qbittorrent";
    case ClientKind::Aria2: return "aria2";
    }
    // Only reached for a value outside the three named kinds.
    return "";
}

const char* ClientKindTitle(ClientKind kind)
{
    switch (kind) {
    case ClientKind::Transmission: return "Transmission";
    case ClientKind::QBittorrent: return "qBittorrent";
    case ClientKind::Aria2: return "aria2";
    }
    return "";
}

std::optional<ClientKind> ParseClientKind(const std::string& name)
{
    const QString lower = QString::fromStdString(name).toLower();
    // Only the three kinds are tried, each compared against its own ClientKindName.
    for (ClientKind kind : {ClientKind::Transmission, ClientKind::QBittorrent, ClientKind::Aria2})
        if (lower == ClientKindName(kind))
            return kind;
    return std::nullopt;
}

std::optional<ClientItem> ClientItemOfMagnet(const std::string& magnet)
{
    lt::error_code error;
    const lt::add_torrent_params params = lt::parse_magnet_uri(magnet, error);
    // A link without a v1 hash, such as a v2-only one, yields nothing, since infoHash must be the
    // v1 hash.
    if (error || !params.info_hashes.has_v1())
        return std::nullopt;
    std::ostringstream hex;
    hex << params.info_hashes.v1;
    // The torrent is left empty, which makes isMagnet true.
    return ClientItem{{}, magnet, hex.str()};
}

std::optional<ClientItem> ClientItemOfTorrent(const Bytes& torrent)
{
    // The link carries the torrent's info-hash as libtorrent computes it, and
    // is empty for anything that is no usable torrent.
    std::optional<ClientItem> item = ClientItemOfMagnet(MagnetLinkOf(torrent));
    if (!item)
        return std::nullopt;
    // With torrent set and magnet cleared, the item is sent as a file; the link served only to get
    // the hash.
    item->torrent = torrent;
    item->magnet.clear();
    return item;
}

bool ClientAddressUsable(const std::string& address)
{
    return ClientBase(address).has_value();
}

ClientOutcome SendToClient(const ClientSettings& settings, const ClientItem& item)
{
    const std::optional<std::string> base = ClientBase(settings.address);
    // No request is made for a bad address, so request and detail stay empty.
    if (!base)
        return {ClientResult::BadAddress, {}, {}};
    switch (settings.kind) {
    case ClientKind::Transmission: return SendToTransmission(*base, settings, item);
    case ClientKind::QBittorrent: return SendToQBittorrent(*base, settings, item);
    case ClientKind::Aria2: return SendToAria2(*base, settings, item);
    }
    // Only for a kind outside the three, reported as a bad address.
    return {ClientResult::BadAddress, {}, {}};
}

ClientOutcome CheckClient(const ClientSettings& settings)
{
    const std::optional<std::string> base = ClientBase(settings.address);
    if (!base)
        return {ClientResult::BadAddress, {}, {}};
    switch (settings.kind) {
    case ClientKind::Transmission: return CheckTransmission(*base, settings);
    case ClientKind::QBittorrent: return CheckQBittorrent(*base, settings);
    case ClientKind::Aria2: return CheckAria2(*base, settings);
    }
    return {ClientResult::BadAddress, {}, {}};
}

Text DescribeClientOutcome(ClientKind kind, const ClientOutcome& outcome)
{
    const std::string name = ClientKindTitle(kind);
    const std::string host = GbkToUtf8(outcome.request.host);
    const std::string detail = GbkToUtf8(outcome.detail);
    // Only WrongCredentials and TorrentRefused append the detail after a full-width colon;
    // Connected shows it as the version instead.
    const std::string said = detail.empty() ? "" : "：" + detail;
    std::string words;
    switch (outcome.result) {
    case ClientResult::Sent: words = "已发送到 " + name + "（" + host + "）"; break;
    case ClientResult::AlreadyThere: words = name + " 里已有这个种子，没有重复添加"; break;
    case ClientResult::Connected:
        words = "已连接到 " + name + "（" + host + "）" + (detail.empty() ? "" : "，版本 " + detail);
        break;
    case ClientResult::BadAddress: words = name + " 的地址无效：应为 http://主机:端口 或 https://主机:端口"; break;
    case ClientResult::NotRunning: words = "无法连接 " + host + "：连接被拒绝，" + name + " 没有运行？"; break;
    case ClientResult::TimedOut: words = host + " 没有响应：等待 " + name + " 超时"; break;
    case ClientResult::NotThatClient: words = host + " 不是 " + name + "：回答不是它的接口"; break;
    case ClientResult::WrongCredentials: words = name + " 拒绝登录：用户名或密码错误" + said; break;
    case ClientResult::TorrentRefused: words = name + " 拒绝了这个种子" + said; break;
    // Returned as it is: the request layer's own description is already Text and is not converted
    // again.
    case ClientResult::RequestFailed: return DescribeFetchFailure(outcome.request);
    case ClientResult::Cancelled: words = "请求已取消"; break;
    }
    return Utf8ToGbk(words);
}

std::optional<QJsonObject> JsonObjectOf(const Bytes& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(body.data(), qsizetype(body.size())));
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

Bytes JsonBytes(const QJsonObject& object)
{
    // Compact output keeps the request body small and free of line breaks.
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}
