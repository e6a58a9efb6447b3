// Magnet links: made from a torrent's info-hash, name and trackers, and
// fetched through the download form and checked as a download is.
#include "catalogue/MagnetLink.h"
#include "catalogue/SiteConfig.h"
#include "demo/DemoSite.h"
#include "demo/DemoTorrent.h"

#include <QCryptographicHash>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

// Writes text as a bencode byte string: its length in bytes, a colon, then the bytes, e.g. "abc"
// gives "3:abc". size() counts bytes, so a UTF-8 Chinese name gets its byte length, not its
// character count.
std::string Bencoded(const std::string& text)
{
    return std::to_string(text.size()) + ":" + text;
}

// A single-file torrent's info dictionary named `name`.
std::string InfoDict(const std::string& name)
{
    // The keys are in sorted order, as bencode needs (length, name, piece length, pieces). pieces
    // is 40 bytes of 'x', two 20-byte SHA-1 slots. The final "e" closes the dictionary.
    return "d6:lengthi40000e4:name" + Bencoded(name) + "12:piece lengthi32768e6:pieces40:" + std::string(40, 'x') + "e";
}

struct Magnet {
    QString scheme;
    QStringList infoHashes;  // the xt values
    QString name;
    QStringList trackers;
};

Magnet ReadMagnet(const std::string& link)
{
    const QUrl url(QString::fromStdString(link));
    // The query is taken fully encoded so that an escaped ampersand inside the name stays within
    // one item. Values are decoded only as they are taken out; decoding first would split the name
    // at its "&".
    const QUrlQuery query(url.query(QUrl::FullyEncoded));
    // allQueryItemValues keeps every xt and tr value in order, so a doubled or missing tracker
    // shows up in the comparison; dn is read as one value.
    return {url.scheme(), query.allQueryItemValues("xt", QUrl::FullyDecoded),
            query.queryItemValue("dn", QUrl::FullyDecoded), query.allQueryItemValues("tr", QUrl::FullyDecoded)};
}

QString Btih(const std::string& info)
{
    // The expected topic is the SHA-1 of the info dictionary's exact bytes as lower-case hex, so
    // MagnetLinkOf must hash those same bytes rather than a re-encoding of them.
    return "urn:btih:" + QCryptographicHash::hash(QByteArray::fromStdString(info), QCryptographicHash::Sha1).toHex();
}

TEST(MagnetLinkTest, HashNameAndTrackersOfTheTorrent)
{
    struct Case {
        const char* what;
        std::string before;  // keys before "info" (sorted)
        std::string name;    // UTF-8
        QStringList trackers;
    };
    // In the second case announce-list holds tiers, each a list ("ll … el … ee"). The shared
    // announce URL is expected only once among the trackers.
    const Case cases[] = {
        {"one tracker, a name with a space",
         "8:announce" + Bencoded("http://t.invalid/announce"),
         "Film A.mkv",
         {"http://t.invalid/announce"}},
        {"tiers of trackers, a Chinese name and an ampersand",
         "8:announce" + Bencoded("http://a.invalid/announce") + "13:announce-listll" +
             Bencoded("http://a.invalid/announce") + "el" + Bencoded("udp://b.invalid:6969/announce") + "ee",
         "星河拾荒者 & 续集.mkv",
         {"http://a.invalid/announce", "udp://b.invalid:6969/announce"}},
        {"no tracker", "", "a.mkv", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string info = InfoDict(c.name);
        // Wraps the keys before "info" and the info dictionary into the outer dictionary; in the
        // third case nothing comes before info.
        const std::string link = MagnetLinkOf("d" + c.before + "4:info" + info + "e");
        ASSERT_FALSE(link.empty());
        // Every byte must be printable ASCII other than space, so the name's space, its Chinese
        // bytes and its ampersand must be percent-encoded. Where char is signed, bytes of 0x80 and
        // above are negative and fail the first test too.
        for (const char byte : link)
            EXPECT_TRUE(byte > 0x20 && byte < 0x7f) << "not plain ASCII: " << link;
        const Magnet magnet = ReadMagnet(link);
        EXPECT_EQ(magnet.scheme, "magnet");
        EXPECT_EQ(magnet.infoHashes, QStringList{Btih(info)});
        EXPECT_EQ(magnet.name, QString::fromUtf8(c.name.c_str()));
        EXPECT_EQ(magnet.trackers, c.trackers);
    }
}

TEST(MagnetLinkTest, NoLinkForWhatIsNoTorrent)
{
    // MagnetLinkOf is expected to return an empty string for each of these: empty input, an HTML
    // page, a dictionary without info, an info without pieces, and an outer dictionary missing its
    // closing "e".
    const Bytes notTorrents[] = {
        "",
        "<html><body>下载失败</body></html>",
        "d8:announce3:abce",               // no info
        "d4:infod4:name1:a6:lengthi1eee",  // no pieces
        "d4:info" + InfoDict("a"),         // cut short
    };
    for (const Bytes& bytes : notTorrents)
        EXPECT_EQ(MagnetLinkOf(bytes), "") << bytes;
}

TEST(MagnetLinkTest, FetchedFromTheDownloadFormAndCheckedLikeADownload)
{
    DemoSite demo;
    ASSERT_TRUE(demo.start());
    const DemoTorrentEntry& entry = DemoTorrents().front();
    const MagnetFetch fetched = FetchMagnetLink(demo.host(), entry.filmId, entry.uhash);
    EXPECT_FALSE(fetched.failure.failed());
    // The fetched link must equal the one made from the demo's own torrent bytes, so fetching and
    // building agree.
    EXPECT_EQ(fetched.link, MagnetLinkOf(BuildDemoTorrent(entry)));
    EXPECT_EQ(ReadMagnet(fetched.link).name, QString::fromStdString(entry.fileName));

    // The site answers a wrong uhash with its error page.
    const MagnetFetch refused = FetchMagnetLink(demo.host(), entry.filmId, "wrong");
    EXPECT_EQ(refused.link, "");
    EXPECT_EQ(refused.failure.kind, LoadFailure::Kind::WrongContent);

    // Nothing is expected to listen on port 1, so the request itself fails (kind Request), unlike
    // the wrong uhash above, where the site answers with a page that is no torrent.
    const MagnetFetch dead = FetchMagnetLink("127.0.0.1:1", entry.filmId, entry.uhash);
    EXPECT_EQ(dead.link, "");
    EXPECT_EQ(dead.failure.kind, LoadFailure::Kind::Request);
}

}  // namespace
