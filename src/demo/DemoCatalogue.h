// The demo site's film catalogue: the films and torrents behind its home page,
// search and detail pages, read once from the stored files films.txt and
// torrents.txt. All strings here are UTF-8. Safe on any thread (read-only
// after the first call).
#pragma once

#include <string>
#include <vector>

struct DemoFilm {
    std::string id;  // digits, as in "/subject/ID.html"
    std::string title;
    std::string rating;  // "8.6"
    std::string year;
    std::string director;
    std::vector<std::string> regions;
    std::vector<std::string> tags;
    std::vector<std::string> writers;
    std::vector<std::string> cast;
    std::vector<std::string> aliases;
};

struct DemoTorrentEntry {
    std::string filmId;
    std::string uhash;
    std::string fileName;
    long long size = 0;  // bytes of the one file the torrent describes
};

// In the order of the home page: the first 60 are its hot downloads, the
// rest its new recommendations.
const std::vector<DemoFilm>& DemoFilms();
const std::vector<DemoTorrentEntry>& DemoTorrents();

// Null when there is no such film / torrent.
const DemoFilm* FindDemoFilm(const std::string& id);
const DemoTorrentEntry* FindDemoTorrent(const std::string& filmId, const std::string& uhash);

// Films and keywords that show particular cases of the program.
namespace demo {
// Every field, ten cast names, a poster, three torrents (the second link with
// further parameters after its uhash) and a link that is not a torrent.
inline constexpr const char* kFullFilm = "23051";
inline constexpr const char* kUsFilm = "23296";        // region "美国"
inline constexpr const char* kMainlandFilm = "23144";  // region "中国大陆"
// Two aliases, no writer, five cast names, no poster, one torrent.
inline constexpr const char* kSparseFilm = "24618";
// Shown with markup inside its home-page link: <font color="#CC0000">…</font>.
inline constexpr const char* kMarkupTitleFilm = "23077";
// A title in Hangul (outside GBK), region "韩国".
inline constexpr const char* kKoreanTitleFilm = "24660";
inline constexpr const char* kJapaneseFilm = "24671";  // region "日本", with subtitles
// Three cast names, region "中国香港".
inline constexpr const char* kThreeActorFilm = "24682";
// Its detail page is answered only after kSlowPageMs, so a film can be seen
// loading.
inline constexpr const char* kSlowFilm = "24693";
inline constexpr int kSlowPageMs = 3000;
inline constexpr int kResultsPerPage = 4;
inline constexpr const char* kThreePageKeyword = "沈墨白";  // a director: 11 films
inline constexpr const char* kTwoPageKeyword = "夜";        // in 6 titles
inline constexpr const char* kNothingKeyword = "不存在的片名";
}  // namespace demo
