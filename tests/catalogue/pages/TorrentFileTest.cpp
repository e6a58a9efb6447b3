/*
 * Checks that IsTorrentFile accepts a small bencoded one-file torrent and rejects input that is
 * not one: empty or HTML bodies, a dictionary with no info dictionary, data cut in half, a
 * top-level list, and a string whose length prefix is far longer than the bytes after it.
 */
#include "catalogue/pages/TorrentFile.h"

#include <gtest/gtest.h>

namespace {

// A one-file torrent of 40000 bytes in pieces of 32 KiB: two piece hashes.
Bytes Torrent()
{
    // 40000 bytes over 32768-byte pieces rounds up to 2 pieces, and each SHA-1 hash is 20 bytes,
    // which gives the 40 bytes behind "pieces40:".
    const std::string pieces(40, 'x');
    return "d8:announce25:http://t.invalid/announce4:infod6:lengthi40000e4:name5:a.mkv"
           "12:piece lengthi32768e6:pieces40:" +
           pieces + "ee";
}

TEST(TorrentFile, AcceptsAWellFormedTorrent)
{
    EXPECT_TRUE(IsTorrentFile(Torrent()));
}

TEST(TorrentFile, RejectsEverythingElse)
{
    const Bytes good = Torrent();
    // Each case carries a name that is streamed into the failure message, so a failing case shows
    // which input was accepted.
    const std::vector<std::pair<const char*, Bytes>> cases{
        {"empty", ""},
        {"html", "<!DOCTYPE html>\r\n<html><body>error</body></html>"},
        {"empty dictionary", "de"},
        {"no info", "d8:announce5:abcdee"},
        {"cut short", good.substr(0, good.size() / 2)},
        {"info not a dictionary", "d4:info4:spame"},
        {"list", "l4:spame"},
        {"length prefix too long", "d8:announce99999999999:x"},
    };
    // The structured binding splits each pair into the label and the bytes that IsTorrentFile must
    // reject.
    for (const auto& [name, bytes] : cases)
        EXPECT_FALSE(IsTorrentFile(bytes)) << name;
}

}  // namespace
