// The traits of a torrent read from its title: a table of names as sites and
// release groups write them, the demo's among them.
#include "catalogue/TorrentTraits.h"
#include "text/Encodings.h"

#include <gtest/gtest.h>

namespace {

struct TraitsCase {
    const char* title;  // UTF-8; converted to the site's GBK
    const char* resolution;
    const char* source;
    const char* codec;
    const char* hdr;
    int64_t size;  // -1: none
};

constexpr int64_t kGB = int64_t{1} << 30;
constexpr int64_t kMB = int64_t{1} << 20;

const TraitsCase kTraitsCases[] = {
    // The demo site's torrents.
    {"雾港来信.Letters.from.the.Foggy.Harbor.2019.720p.WEB-DL.x264 [2.34GB]", "720p", "WEB-DL", "H.264", "",
     static_cast<int64_t>(2.34 * kGB + 0.5)},
    {"雾港来信.Letters.from.the.Foggy.Harbor.2019.1080p.BluRay.x264 [5.71GB]", "1080p", "BluRay", "H.264", "",
     static_cast<int64_t>(5.71 * kGB + 0.5)},
    {"雾港来信.Letters.from.the.Foggy.Harbor.2019.2160p.WEB-DL.HDR.x264 [15.19GB]", "2160p", "WEB-DL", "H.264", "HDR",
     static_cast<int64_t>(15.19 * kGB + 0.5)},
    // Names as release groups write them.
    {"Some.Film.2021.2160p.UHD.BluRay.REMUX.HDR10.HEVC.DTS-HD.MA.7.1-GRP [58.3 GB]", "2160p", "REMUX", "H.265", "HDR10",
     static_cast<int64_t>(58.3 * kGB + 0.5)},
    {"Some.Film.2021.4K.WEB-DL.DoVi.HDR10+.H.265-GRP[20GB]", "2160p", "WEB-DL", "H.265", "Dolby Vision, HDR10+",
     20 * kGB},
    {"Some Film 2020 1080p WEBRip x265 10bit AAC5.1 [1.6GiB]", "1080p", "WEBRip", "H.265", "",
     static_cast<int64_t>(1.6 * kGB + 0.5)},
    {"Some.Film.2022.1080p.AMZN.WEB-DL.DDP5.1.H.264-GRP", "1080p", "WEB-DL", "H.264", "", -1},
    {"Some.Film.2023.Dolby.Vision.2160p.WEB.AV1 (8.8G)", "2160p", "WEB", "AV1", "Dolby Vision",
     static_cast<int64_t>(8.8 * kGB + 0.5)},
    {"老片.Old.Film.1994.HDTV.720p.x264.AC3 [700MB]", "720p", "HDTV", "H.264", "", 700 * kMB},
    {"老片.DVDRip.XviD [699 mb]", "", "DVDRip", "", "", 699 * kMB},
    {"[BD-1080P]某片.1920x1080.AVC", "1080p", "", "H.264", "", -1},
    // Nothing to read: empty cells.
    {"某部电影 国语中字", "", "", "", "", -1},
    {"", "", "", "", "", -1},
    // Look-alikes that are no trait: a frame rate, a channel count, a year, a
    // word holding a trait's letters.
    {"Film.2019.60fps.5.1ch.webdlx.hdrx.dvdx.x2640 [12]", "", "", "", "", -1},
    {"Film 5.1GHz", "", "", "", "", -1},
};

TEST(TorrentTraits, ReadsTheTitlesOfTheTable)
{
    for (const TraitsCase& c : kTraitsCases) {
        SCOPED_TRACE(c.title);
        const TorrentTraits traits = ReadTorrentTraits(Utf8ToGbk(c.title));
        EXPECT_EQ(traits.resolution, c.resolution);
        EXPECT_EQ(traits.source, c.source);
        EXPECT_EQ(traits.videoCodec, c.codec);
        EXPECT_EQ(traits.hdr, c.hdr);
        if (c.size < 0)
            EXPECT_FALSE(traits.sizeBytes.has_value());
        else
            EXPECT_EQ(traits.sizeBytes.value_or(0), static_cast<uint64_t>(c.size));
    }
}

// The second byte of a double-byte character may be an ASCII letter or digit;
// it never starts or ends a word.
TEST(TorrentTraits, ReadsNoWordInsideADoubleByteCharacter)
{
    // GBK 0xB5 0x76 is one character whose second byte reads 'v'; "dv" would
    // otherwise be Dolby Vision.
    std::string title = "d";
    title += "\xB5\x76";
    title += "\xB5"
             "720p";  // a lead byte, then the text: 0xB5 0x37 is one character
    const TorrentTraits traits = ReadTorrentTraits(title);
    EXPECT_EQ(traits.hdr, "");
    EXPECT_EQ(traits.resolution, "");
}

TEST(TorrentTraits, KeepsTheLastSizeAndLeavesHugeNumbersOut)
{
    EXPECT_EQ(ReadTorrentTraits("Film [1.5GB] [700MB]").sizeBytes.value_or(0), 700u * kMB);
    EXPECT_FALSE(ReadTorrentTraits("Film [99999999999999999999TB]").sizeBytes.has_value());
    // A long title is read in one pass and stays bounded.
    const std::string longTitle(1 << 20, '9');
    EXPECT_FALSE(ReadTorrentTraits(longTitle + "GB").sizeBytes.has_value());
}

TEST(TorrentTraits, FormatsSizesAsAPersonReadsThem)
{
    EXPECT_EQ(FormatSize(512), "512 B");
    EXPECT_EQ(FormatSize(static_cast<uint64_t>(15.19 * kGB + 0.5)), "15.19 GB");
    EXPECT_EQ(FormatSize(700 * kMB), "700.00 MB");
    EXPECT_EQ(FormatSize(1536), "1.50 KB");
    EXPECT_EQ(FormatSize(3ull << 40), "3.00 TB");
}

}  // namespace
