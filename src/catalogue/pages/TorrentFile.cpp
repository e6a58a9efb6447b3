/*
 * Checks a download's bytes in stages, cheapest first, so that an empty body or a text page fails
 * before a full torrent parse.
 */
#include "catalogue/pages/TorrentFile.h"

#include <libtorrent/bdecode.hpp>
#include <libtorrent/error_code.hpp>
#include <libtorrent/torrent_info.hpp>

bool IsTorrentFile(const Bytes& bytes)
{
    if (bytes.empty())
        return false;
    lt::error_code error;
    const lt::bdecode_node root =
        lt::bdecode(lt::span<char const>(bytes.data(), static_cast<std::ptrdiff_t>(bytes.size())), error);
    if (error || root.type() != lt::bdecode_node::dict_t)
        return false;
    if (root.dict_find_dict("info").type() != lt::bdecode_node::dict_t)
        return false;
    // The full parse reuses the decoded root and the same error code, which is clear here because
    // every earlier failure returned.
    const lt::torrent_info torrent(root, error);
    return !error && torrent.is_valid();
}
