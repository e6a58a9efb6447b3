/*
 * Sends a torrent or its magnet link to the user's torrent client, with the fetch and send done on
 * a WindowRun worker. start finds the selected row and the chosen client with its secret, then
 * calls launch. The worker posts its result back as a step that sets outcome_ and words_. When the
 * run ends, ended shows the matching notice, then sends the next saved torrent waiting in
 * waitingSaved_; cancel empties that queue first.
 */
#include "app/runs/ClientSendRun.h"

#include "app/GbkQt.h"
#include "app/lists/ReportList.h"
#include "app/runs/FilmDetailRun.h"
#include "app/runs/WindowRun.h"
#include "app/windows/ClientSecretPrompt.h"
#include "app/windows/DetailWindow.h"
#include "app/windows/NoticeWindow.h"
#include "catalogue/LoaderCancel.h"
#include "catalogue/MagnetLink.h"
#include "catalogue/SiteConfig.h"
#include "catalogue/TorrentDownload.h"

#include <QPointer>

ClientSendRun::ClientSendRun(DetailWindow* window) : QObject(window), window_(window), run_(new WindowRun(this))
{
    connect(run_, &WindowRun::ended, this, &ClientSendRun::ended);
}

bool ClientSendRun::running() const
{
    return run_->running();
}

void ClientSendRun::cancel()
{
    waitingSaved_.clear();
    run_->cancel();
}

void ClientSendRun::start(bool magnet)
{
    if (running() || window_->torrentList()->rowCount() == 0)
        return;
    const std::optional<TorrentRow> torrent = window_->torrentToFetch();
    if (!torrent)
        return;
    // The client dialog and the secret prompt can outlast this object, so self is checked after
    // each.
    const QPointer<ClientSendRun> self(this);
    if (!ChosenClient() && !window_->openClientSettings())
        return;
    const std::optional<ClientSettings> client = self ? ChosenClientWithSecret(window_) : std::nullopt;
    if (!self || !client)
        return;
    // Empty saved bytes tell the worker to fetch the torrent by id and uhash.
    launch(*client, {}, torrent->id, torrent->uhash, magnet);
}

void ClientSendRun::sendSaved(const Bytes& torrent)
{
    if (running()) {
        waitingSaved_.push_back(torrent);
        return;
    }
    const QPointer<ClientSendRun> self(this);
    const std::optional<ClientSettings> client = ChosenClientWithSecret(window_);
    if (self && client)
        launch(*client, torrent, {}, {}, false);
}

void ClientSendRun::launch(const ClientSettings& client, const Bytes& saved, const Text& id, const Text& uhash,
                           bool magnet)
{
    // Reset so that a run which posts no step, such as a cancelled one, leaves no earlier outcome
    // for ended to show.
    outcome_ = Outcome::None;
    run_->start([this, client, saved, id, uhash, magnet, host = CatalogueHost()](const RunContext& run) {
        // `this` is touched only in the steps, which run while this object exists.
        Bytes torrent = saved;
        if (torrent.empty()) {
            TorrentFetch fetched = FetchTorrent(host, id, uhash);
            // Cancelled: nothing is posted, so ended finds Outcome::None and shows no notice.
            if (LoaderCancelled())
                return;
            if (fetched.torrent.empty()) {
                run.post([this, reason = ToQString(DescribeLoadFailure(fetched.failure))] {
                    outcome_ = Outcome::FetchFailed;
                    words_ = reason;
                });
                return;
            }
            torrent = std::move(fetched.torrent);
        }
        const std::optional<ClientItem> item =
            magnet ? ClientItemOfMagnet(MagnetLinkOf(torrent)) : ClientItemOfTorrent(torrent);
        // Bytes that make no client item are reported with the same notice as a failed fetch, as
        // wrong content.
        if (!item) {
            run.post([this, reason = ToQString(DescribeLoadFailure(LoadFailure::wrongContent({})))] {
                outcome_ = Outcome::FetchFailed;
                words_ = reason;
            });
            return;
        }
        const ClientOutcome sent = SendToClient(client, *item);
        if (LoaderCancelled())
            return;
        run.post([this, ok = sent.succeeded(), words = ToQString(DescribeClientOutcome(client.kind, sent))] {
            outcome_ = ok ? Outcome::Sent : Outcome::SendFailed;
            words_ = words;
        });
    });
}

void ClientSendRun::ended()
{
    const QPointer<ClientSendRun> self(this);
    // exchange clears the outcome, so a later end with nothing posted shows no stale notice.
    switch (std::exchange(outcome_, Outcome::None)) {
    case Outcome::None: break;
    case Outcome::FetchFailed: ShowNotice(kNoticeDownloadFailed, true, words_); break;
    case Outcome::SendFailed: ShowNotice(kNoticeSendFailed, true, words_); break;
    case Outcome::Sent: ShowNotice(kNoticeSent, false, words_); break;
    }
    // A modal notice above returns once read; the window may have begun
    // another send meanwhile, which then takes the waiting torrents on.
    if (self && !running() && !waitingSaved_.empty()) {
        // Popped before sendSaved; nothing is running, so it launches at once instead of queueing
        // again, and the rest wait for this send's end.
        Bytes next = std::move(waitingSaved_.front());
        waitingSaved_.pop_front();
        sendSaved(next);
    }
}
