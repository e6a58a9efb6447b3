/*
 * Builds magnet links from torrent bytes with libtorrent, and fetches a catalogue torrent only to
 * describe it by a link.
 */
#include "catalogue/MagnetLink.h"

#include "catalogue/TorrentDownload.h"
#include "catalogue/pages/TorrentFile.h"

#include <libtorrent/bdecode.hpp>
#include <libtorrent/error_code.hpp>
#include <libtorrent/magnet_uri.hpp>
#include <libtorrent/torrent_info.hpp>

std::string MagnetLinkOf(const Bytes& torrent)
{
    // The same acceptance as a download, so a link is never made for bytes
    // a download would refuse.
    if (!IsTorrentFile(torrent))
        return {};
    // The error_code overload is used, so malformed bytes give an empty link instead of an
    // exception.
    lt::error_code error;
    const lt::torrent_info info(lt::span<char const>(torrent.data(), static_cast<std::ptrdiff_t>(torrent.size())),
                                error, lt::from_span);
    if (error || !info.is_valid())
        return {};
    return lt::make_magnet_uri(info);
}

MagnetFetch FetchMagnetLink(const Text& catalogueHost, const Text& id, const Text& uhash)
{
    MagnetFetch result;
    TorrentFetch fetched = FetchTorrent(catalogueHost, id, uhash);
    // An empty torrent means the fetch failed, and its own failure is passed on.
    if (fetched.torrent.empty()) {
        result.failure = fetched.failure;
        return result;
    }
    result.link = MagnetLinkOf(fetched.torrent);
    // Bytes that arrived but are no usable torrent count as wrong content, with an empty report
    // because the request itself succeeded.
    if (result.link.empty())
        result.failure = LoadFailure::wrongContent({});
    return result;
}
