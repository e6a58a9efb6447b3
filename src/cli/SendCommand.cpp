// send: one torrent of the catalogue sent to the user's torrent client.

#include "catalogue/ConfigLocation.h"
#include "catalogue/MagnetLink.h"
#include "catalogue/TorrentDownload.h"
#include "cli/Cli.h"
#include "cli/CliCommands.h"
#include "cli/CliProgress.h"
#include "cli/CliTable.h"
#include "clients/ClientConfig.h"
#include "clients/ClientSecrets.h"
#include "text/Encodings.h"

#include <cstdlib>

namespace {

// The client from --client and its options, else from config.ini; nothing,
// after a message, when neither names one usably.
std::optional<ClientSettings> ChosenClient(CliContext& c)
{
    // Command-line options override config.ini. --client-url or --client-user given without
    // --client is a usage error, so it is never mixed with the file's choice.
    const CliSendOptions& given = c.send;
    if (given.client.isEmpty()) {
        if (!given.clientUrl.isEmpty() || !given.clientUser.isEmpty()) {
            c.error() << "send: " << CliText::tr("--client-url and --client-user need --client KIND").toStdString()
                      << '\n';
            return std::nullopt;
        }
        // A problem in the file, such as an unreadable file, an unknown kind or a missing url, is
        // printed in the reader's own words and stops the command.
        const ClientChoice choice = ReadClientChoice(CurrentConfigFile().path);
        if (!choice.problem.isEmpty()) {
            c.error() << TsvEscape(choice.problem.toStdString()) << '\n';
            return std::nullopt;
        }
        // With no problem and no client, the file names none. The message is printed and the empty
        // choice is returned, so the caller sees nullopt either way.
        if (!choice.client)
            c.error() << "send: "
                      << CliText::tr("no torrent client chosen: give --client KIND --client-url URL, or set one in "
                                     "the settings file")
                             .toStdString()
                      << '\n';
        return choice.client;
    }
    const std::optional<ClientKind> kind = ParseClientKind(given.client.toStdString());
    if (!kind) {
        c.error() << "send: "
                  << CliText::tr("--client must be transmission, qbittorrent or aria2, not '%1'")
                         .arg(QString::fromStdString(TsvEscape(given.client.toStdString())))
                         .toStdString()
                  << '\n';
        return std::nullopt;
    }
    if (given.clientUrl.isEmpty()) {
        c.error() << "send: " << CliText::tr("--client needs --client-url URL").toStdString() << '\n';
        return std::nullopt;
    }
    // The secret is left empty here; SendCommand fills it in after the choice is made.
    return ClientSettings{*kind, given.clientUrl.toStdString(), given.clientUser.toStdString(), {}};
}

}  // namespace

// Takes exactly ID and UHASH. Exit codes: kCliUsage for bad arguments or no usable client,
// CliFail's code for a failed download or an unusable torrent, kCliSiteFailure when the client's
// outcome did not succeed, and kCliFound otherwise.
int SendCommand(CliContext& c, const QStringList& args)
{
    if (args.size() != 2) {
        c.error() << "send: " << CliText::tr("give ID UHASH").toStdString() << '\n';
        return kCliUsage;
    }
    std::optional<ClientSettings> client = ChosenClient(c);
    if (!client)
        return kCliUsage;
    // The environment variable, when set (even to an empty string), replaces the stored secret.
    // With neither source, the secret is empty.
    if (const char* secret = std::getenv("VELMORA_CLIENT_SECRET"))
        client->secret = secret;
    else
        client->secret = ClientSecrets().read(ClientSecretAccount(*client)).value_or("");

    c.showProgress(CliText::tr("Downloading the torrent file…"));
    const TorrentFetch fetched = FetchTorrent(c.hosts.catalogue, FromArgument(args[0]), FromArgument(args[1]));
    // An empty torrent means the fetch failed, and fetched.failure says why.
    if (fetched.torrent.empty())
        return CliFail(c, fetched.failure);
    // With --magnet the torrent becomes a magnet link before sending. A nullopt item means the
    // bytes gave nothing the client can take.
    const std::optional<ClientItem> item =
        c.send.magnet ? ClientItemOfMagnet(MagnetLinkOf(fetched.torrent)) : ClientItemOfTorrent(fetched.torrent);
    if (!item)
        return CliFail(c, LoadFailure::wrongContent({}));

    c.showProgress(CliText::tr("Sending to the torrent client…"));
    const ClientOutcome outcome = SendToClient(*client, *item);
    const Text words = DescribeClientOutcome(client->kind, outcome);
    // The outcome words are GBK. They are converted to UTF-8 for the error stream, while the table
    // row receives them unconverted.
    if (!outcome.succeeded()) {
        c.error() << TsvEscape(GbkToUtf8(words)) << '\n';
        return kCliSiteFailure;
    }
    // The progress line is cleared before the table is printed, so the rows do not land on it.
    if (c.progress)
        c.progress->clear();
    CliTable table(c.out, c.json, {"result", "info_hash", "client", "message"}, c.progress);
    // Any succeeded outcome whose result is not Sent is shown as already-there.
    table.row({outcome.result == ClientResult::Sent ? "sent" : "already-there", item->infoHash,
               ClientKindName(client->kind), words});
    table.finish();
    return kCliFound;
}
