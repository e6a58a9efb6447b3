/*
 * Writes a bencoded single-file torrent. PutString and PutInt append bencode strings and integers,
 * and PieceLength chooses a piece size from the file size. PieceHashes fills the pieces field with
 * 20 bytes per piece from a generator seeded by the film id and uhash. Keys are appended in sorted
 * order by hand, as bencoded dictionaries require.
 */
#include "demo/DemoTorrent.h"

#include <cstdint>
#include <string_view>

namespace {

void PutString(Bytes& out, std::string_view text)
{
    // Bencode strings are prefixed with their byte count, so "name" becomes "4:name" and binary
    // piece bytes need no escaping.
    out += std::to_string(text.size());
    out += ':';
    out += text;
}

void PutInt(Bytes& out, long long value)
{
    out += 'i';
    out += std::to_string(value);
    out += 'e';
}

// Few pieces keep the file small: at most 512, none under 16 KiB.
long long PieceLength(long long size)
{
    long long length = 16 * 1024;
    // The length doubles until 512 pieces cover the size: for 100 MiB it goes 16, 32, 64, 128 and
    // then 256 KiB, which makes 400 pieces.
    while (length * 512 < size)
        length *= 2;
    return length;
}

// Made-up piece hashes, the same for the same uhash.
Bytes PieceHashes(const std::string& seedText, long long pieces)
{
    std::uint64_t state = 1469598103934665603ULL;  // FNV-1a over the seed
    for (unsigned char c : seedText)
        state = (state ^ c) * 1099511628211ULL;
    Bytes out;
    out.reserve(static_cast<size_t>(pieces) * 20);
    // Each generator step yields 8 bytes, lowest first; the inner bound stops partway through a
    // word so the total is exactly 20 bytes per piece.
    while (out.size() < static_cast<size_t>(pieces) * 20) {
        state += 0x9E3779B97F4A7C15ULL;  // splitmix64
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        z ^= z >> 31;
        for (int i = 0; i < 8 && out.size() < static_cast<size_t>(pieces) * 20; ++i)
            out += static_cast<char>((z >> (8 * i)) & 0xFF);
    }
    return out;
}

}  // namespace

Bytes BuildDemoTorrent(const DemoTorrentEntry& entry)
{
    // A size of zero or less is written as 1 byte, which keeps at least one piece.
    const long long size = entry.size > 0 ? entry.size : 1;
    const long long pieceLength = PieceLength(size);
    // Ceiling division, so a final partial piece is counted.
    const long long pieces = (size + pieceLength - 1) / pieceLength;

    Bytes out = "d";
    PutString(out, "announce");
    PutString(out, "http://tracker.velmora-demo.invalid/announce");
    PutString(out, "comment");
    PutString(out, "Velmora demo site: sample torrent, no real content behind it");
    PutString(out, "created by");
    PutString(out, "Velmora demo site");
    PutString(out, "creation date");
    PutInt(out, 1767225600);  // 2026-01-01
    PutString(out, "info");
    out += 'd';
    PutString(out, "length");
    PutInt(out, size);
    PutString(out, "name");
    PutString(out, entry.fileName);
    PutString(out, "piece length");
    PutInt(out, pieceLength);
    PutString(out, "pieces");
    PutString(out, PieceHashes(entry.filmId + ":" + entry.uhash, pieces));
    out += 'e';
    out += 'e';
    return out;
}
