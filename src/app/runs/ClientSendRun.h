// Sending a torrent of DetailWindow's list to the user's torrent client
// ("发送到客户端", "发送磁力链接到客户端", and "下载后发送" once a download
// was saved).
//
// The command, on the window thread:
//  - while a send runs: does nothing (one at a time); a torrent saved by
//    "下载后发送" meanwhile waits and is sent when the running send has ended;
//  - an empty list, no selected row, a row that names no torrent: as the
//    download (silence, notice 6, notice 10);
//  - no client chosen: the "发送到…" dialog opens; nothing is sent unless the
//    user chooses one there;
//  - the client's secret comes from the store or a prompt (cancelled: nothing
//    is sent);
//  - a worker fetches the torrent as the download does (only a real torrent
//    goes on) and sends it, or its magnet link.
// Once the run has ended: notice 7 with the reason when the torrent could not
// be fetched; notice 13 naming the client's failure (not running, not that
// kind of client, wrong credentials, refused, time-out); otherwise notice 14,
// not modal, saying it was sent or that the client had it already.
// Closing the window cancels the request; no notice follows.
#pragma once

#include "clients/TorrentClient.h"

#include <QObject>
#include <QString>

#include <deque>

class DetailWindow;
class WindowRun;

// Owned by DetailWindow. Window thread only.
class ClientSendRun : public QObject {
    Q_OBJECT
public:
    explicit ClientSendRun(DetailWindow* window);

    // The selected row's torrent file, or with `magnet` its magnet link.
    void start(bool magnet);
    // A torrent already fetched and saved ("下载后发送"); no dialog opens when
    // no client is chosen. While another send runs it waits its turn.
    void sendSaved(const Bytes& torrent);
    bool running() const;
    void cancel();

private:
    void launch(const ClientSettings& client, const Bytes& saved, const Text& id, const Text& uhash, bool magnet);
    void ended();

    enum class Outcome { None, FetchFailed, Sent, SendFailed };

    DetailWindow* window_;
    WindowRun* run_;
    Outcome outcome_ = Outcome::None;
    QString words_;                   // the reason or what the client did
    std::deque<Bytes> waitingSaved_;  // saved torrents to send once the running send ends
};
