// The torrent check over any bytes the download form may answer.
#include "FuzzTarget.h"

#include "catalogue/pages/TorrentFile.h"

VELMORA_FUZZ_TARGET(torrent_file)
{
    const Bytes bytes = FuzzText(data, size);
    const bool torrent = IsTorrentFile(bytes);
    FUZZ_CHECK(!torrent || bytes[0] == 'd');
    return 0;
}
