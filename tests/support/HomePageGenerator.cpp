/*
 * Builds a synthetic catalogue page from fixed word tables. Mix scrambles each film number into
 * indexes into those tables, so a film's id, title, rating and credits depend only on its number.
 * GenerateHomePage writes the head and navigation, then for each film a link line, a credits
 * paragraph and a rating span. HomePageFilmId, HomePageFilmTitle and HomePageFilmRating give the
 * same strings the page holds, so tests can check what a parser finds. GenerateHostileHomePage
 * puts one long unclosed line in front of that page.
 */
#include "support/HomePageGenerator.h"

#include <cstdint>

namespace {

const char* const kTitleWords[] = {
    "流浪",   "地球",     "长津湖",   "水门桥",   "满江红",   "消失的",     "她",     "孤注一掷",
    "封神",   "第一部",   "朝歌风云", "热辣滚烫", "飞驰人生", "第二十条",   "热烈",   "八角笼中",
    "无名",   "深海",     "中国乒乓", "绝地反击", "保你平安", "人生",       "大事",   "宇宙探索",
    "编辑部", "坚如磐石", "三大队",   "涉过",     "愤怒的海", "年会不能停", "志愿军", "雄兵出击",
};
const char* const kLatinWords[] = {
    "The",  "Wandering", "Earth", "Battle",  "Lake", "Full",   "River", "Red",  "Lost", "Creation",
    "Gods", "Part",      "II",    "Article", "20",   "Hidden", "Blade", "Deep", "Sea",
};
const char* const kPeople[] = {
    "郭帆",   "吴京", "刘德华", "李雪健", "沙溢",   "宁理",   "王智", "张艺谋", "沈腾", "易烊千玺",
    "雷佳音", "张译", "陈凯歌", "徐克",   "林超贤", "乌尔善", "费翔", "贾玲",   "韩寒", "黄渤",
};

// The element count at compile time, used as a modulus; each table must be non-empty.
constexpr size_t Count(const auto& array)
{
    return sizeof(array) / sizeof(array[0]);
}

// A small deterministic generator so that film i always looks the same.
uint32_t Mix(uint32_t value)
{
    // All arithmetic is on unsigned 32-bit values, which wrap, so the same input gives the same
    // output on every platform.
    value ^= value >> 16;
    value *= 0x7FEB352Du;
    value ^= value >> 15;
    value *= 0x846CA68Bu;
    value ^= value >> 16;
    return value;
}

int RatingTenths(int film)
{
    // 30 plus 0 to 69 gives 30 to 99 tenths, ratings 3.0 to 9.9.
    return 30 + int(Mix(uint32_t(film) * 3u + 1u) % 70u);
}

void AppendDescription(std::string& page, int film)
{
    page += "<p>导演：";
    // Different multipliers give the director, the actors, the rating and the title separate draws
    // from the same film number; the three actors may repeat.
    page += kPeople[Mix(uint32_t(film) * 5u) % Count(kPeople)];
    page += "　主演：";
    for (uint32_t k = 0; k < 3; ++k) {
        if (k > 0)
            page += " / ";
        page += kPeople[Mix(uint32_t(film) * 11u + k) % Count(kPeople)];
    }
    page += "　地区：中国大陆</p>\r\n";
}

}  // namespace

std::string HomePageFilmId(int film)
{
    // Film 1 gives "10037" and film 2 gives "10074"; different films never share an id.
    return std::to_string(10000 + film * 37);
}

std::string HomePageFilmTitle(int film)
{
    const uint32_t seed = Mix(uint32_t(film));
    std::string title;
    // Two to four words, which may repeat.
    const uint32_t words = 2 + seed % 3;
    for (uint32_t k = 0; k < words; ++k)
        title += kTitleWords[Mix(seed + k) % Count(kTitleWords)];
    // Both suffixes are added when seed is a multiple of 12.
    if (seed % 4 == 0)
        title += std::to_string(2 + seed % 3);
    if (seed % 3 == 0) {
        title += ' ';
        title += kLatinWords[(seed >> 8) % Count(kLatinWords)];
    }
    return title;
}

std::string HomePageFilmRating(int film)
{
    const int tenths = RatingTenths(film);
    // 87 tenths give "8.7"; at least 30 tenths means there is always one digit before the point.
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

Bytes GenerateHomePage(int films)
{
    Bytes page;
    // A negative count is treated as 0, and the loop then adds no film.
    page.reserve(size_t(films > 0 ? films : 0) * 230 + 1024);
    page += "<!DOCTYPE html>\r\n<html lang=\"zh-CN\">\r\n<head>\r\n"
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\r\n"
            "<title>Velmora - 最新电影 高清下载 种子资源</title>\r\n"
            "<link rel=\"stylesheet\" href=\"/css/style.css\" />\r\n</head>\r\n<body>\r\n"
            "<div class=\"nav\"><a href=\"/\">首页</a> | <a href=\"/hot.html\">火热下载</a> | "
            "<a href=\"/new.html\">新片推荐</a></div>\r\n<ul class=\"list\">\r\n";
    for (int film = 1; film <= films; ++film) {
        page += "<li><a href=\"/subject/";
        page += HomePageFilmId(film);
        page += ".html\" target=\"_blank\">";
        page += HomePageFilmTitle(film);
        page += "</a>\r\n";
        AppendDescription(page, film);
        const int tenths = RatingTenths(film);
        page += "<span class=\"allstar";
        // 87 tenths give "40" and 95 give "45": five times the whole number of points.
        page += std::to_string(tenths / 20 * 10 + (tenths % 20 >= 10 ? 5 : 0));
        page += "\"></span>";
        page += HomePageFilmRating(film);
        page += "</li>\r\n";
        // An ad line after every 25th film, with a link that is not a film link.
        if (film % 25 == 0)
            page += "<li class=\"ad\">精彩推荐：高清电影　每日更新　<a href=\"/top.html\">排行榜</a> "
                    "</li>\r\n";
    }
    page += "</ul>\r\n<div class=\"footer\">版权所有 © Velmora 2024　联系我们</div>\r\n"
            "</body>\r\n</html>\r\n";
    return page;
}

Bytes GenerateHostileHomePage(int films, size_t lineBytes)
{
    Bytes page;
    page.reserve(lineBytes + 128 + size_t(films > 0 ? films : 0) * 230 + 1024);
    // Openings repeat until the line reaches lineBytes, overshooting by less than one; ids start
    // again at film 1, so they match real films' ids.
    for (int film = 1; page.size() < lineBytes; ++film) {
        page += "<a href=\"/subject/";
        page += HomePageFilmId(film);
        page += ".html\" target=\"_blank\"><span class=\"allstar40\"></span>";
    }
    page += "\r\n";
    page += GenerateHomePage(films);
    return page;
}
