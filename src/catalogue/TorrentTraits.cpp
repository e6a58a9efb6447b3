#include "catalogue/TorrentTraits.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsWordByte(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Bytes a character starting at `i` takes: GB18030 four-byte characters have
// a digit second byte, the other multibyte ones two bytes.
size_t CharLength(std::string_view text, size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x81 || lead == 0xff || i + 1 >= text.size())
        return 1;
    return IsDigit(text[i + 1]) ? 4 : 2;
}

// The title's ASCII words, lower case; a '+' right after a word is a word of
// its own ("HDR10+" reads "hdr10", "+").
std::vector<std::string> Words(std::string_view title)
{
    std::vector<std::string> words;
    std::string word;
    const auto flush = [&] {
        if (!word.empty())
            words.push_back(std::move(word));
        word.clear();
    };
    for (size_t i = 0; i < title.size();) {
        const size_t length = CharLength(title, i);
        const char c = title[i];
        if (length == 1 && IsWordByte(c)) {
            word += Lower(c);
        } else {
            const bool plus = c == '+' && !word.empty();
            flush();
            if (plus)
                words.emplace_back("+");
        }
        i += length;
    }
    flush();
    return words;
}

// A rule: the words (space-separated, lower case) a title must hold one after
// another, and the value they stand for.
struct Rule {
    const char* words;
    const char* value;
};

// Earlier rules win where a title names more than one.
constexpr std::array kResolutions = {
    Rule{"2160p", "2160p"}, Rule{"4k", "2160p"},      Rule{"uhd", "2160p"},       Rule{"3840x2160", "2160p"},
    Rule{"1080p", "1080p"}, Rule{"1080i", "1080i"},   Rule{"1920x1080", "1080p"}, Rule{"fhd", "1080p"},
    Rule{"720p", "720p"},   Rule{"1280x720", "720p"}, Rule{"576p", "576p"},       Rule{"480p", "480p"},
};

constexpr std::array kSources = {
    Rule{"remux", "REMUX"},   Rule{"bdremux", "REMUX"},  Rule{"bluray", "BluRay"}, Rule{"blu ray", "BluRay"},
    Rule{"bdrip", "BDRip"},   Rule{"brrip", "BRRip"},    Rule{"web dl", "WEB-DL"}, Rule{"webdl", "WEB-DL"},
    Rule{"webrip", "WEBRip"}, Rule{"web rip", "WEBRip"}, Rule{"hdtv", "HDTV"},     Rule{"hdtvrip", "HDTV"},
    Rule{"dvdrip", "DVDRip"}, Rule{"dvd", "DVD"},        Rule{"hdrip", "HDRip"},   Rule{"web", "WEB"},
    Rule{"hdtc", "TC"},       Rule{"hdcam", "CAM"},
};

constexpr std::array kCodecs = {
    Rule{"x265", "H.265"}, Rule{"h265", "H.265"},  Rule{"h 265", "H.265"}, Rule{"hevc", "H.265"}, Rule{"x264", "H.264"},
    Rule{"h264", "H.264"}, Rule{"h 264", "H.264"}, Rule{"avc", "H.264"},   Rule{"av1", "AV1"},
};

constexpr std::array kDolbyVision = {Rule{"dolby vision", "Dolby Vision"}, Rule{"dolbyvision", "Dolby Vision"},
                                     Rule{"dovi", "Dolby Vision"}, Rule{"dv", "Dolby Vision"}};

constexpr std::array kHdr = {Rule{"hdr10 +", "HDR10+"}, Rule{"hdr10plus", "HDR10+"}, Rule{"hdr10", "HDR10"},
                             Rule{"hdr", "HDR"}, Rule{"hlg", "HLG"}};

bool Holds(const std::vector<std::string>& words, std::string_view rule)
{
    std::vector<std::string_view> wanted;
    for (size_t begin = 0; begin <= rule.size();) {
        size_t end = rule.find(' ', begin);
        if (end == std::string_view::npos)
            end = rule.size();
        wanted.push_back(rule.substr(begin, end - begin));
        begin = end + 1;
    }
    if (wanted.size() > words.size())
        return false;
    for (size_t i = 0; i + wanted.size() <= words.size(); ++i) {
        size_t k = 0;
        while (k < wanted.size() && words[i + k] == wanted[k])
            ++k;
        if (k == wanted.size())
            return true;
    }
    return false;
}

template <size_t N> std::string FirstMatch(const std::vector<std::string>& words, const std::array<Rule, N>& rules)
{
    for (const Rule& rule : rules) {
        if (Holds(words, rule.words))
            return rule.value;
    }
    return {};
}

// The multiplier of a size unit spelled at `unit` ("GB", "G", "GiB", "MB", ...,
// any case), with how many bytes the unit takes; 0 when none is there.
uint64_t UnitAt(std::string_view text, size_t at, size_t& length)
{
    constexpr std::array<std::pair<char, int>, 4> kUnits = {{{'k', 1}, {'m', 2}, {'g', 3}, {'t', 4}}};
    if (at >= text.size())
        return 0;
    const char first = Lower(text[at]);
    for (const auto& [letter, power] : kUnits) {
        if (first != letter)
            continue;
        size_t end = at + 1;
        if (end < text.size() && Lower(text[end]) == 'i')
            ++end;
        if (end < text.size() && Lower(text[end]) == 'b')
            ++end;
        else if (end != at + 1)
            return 0;  // "Gi" alone is no unit
        // The unit ends a word: "1080p" or "5.1GHz" is not a size.
        if (end < text.size() && IsWordByte(text[end]))
            return 0;
        length = end - at;
        return uint64_t{1} << (10 * power);
    }
    return 0;
}

std::optional<uint64_t> LastSize(std::string_view text)
{
    std::optional<uint64_t> last;
    // A number starts after a character that is neither a word's nor a dot
    // ("H.264" and "5.1" hold no size).
    bool afterWord = false;
    for (size_t i = 0; i < text.size();) {
        const size_t length = CharLength(text, i);
        if (length > 1 || !IsDigit(text[i]) || afterWord) {
            afterWord = length == 1 && (IsWordByte(text[i]) || text[i] == '.');
            i += length;
            continue;
        }
        // Digits, an optional fraction, optional blanks, a unit.
        size_t end = i;
        double number = 0;
        int digits = 0;
        while (end < text.size() && IsDigit(text[end])) {
            if (digits++ < 15)
                number = number * 10 + (text[end] - '0');
            ++end;
        }
        if (end + 1 < text.size() && text[end] == '.' && IsDigit(text[end + 1])) {
            double scale = 0.1;
            ++end;
            while (end < text.size() && IsDigit(text[end])) {
                number += (text[end] - '0') * scale;
                scale /= 10;
                ++end;
            }
        }
        size_t unitStart = end;
        while (unitStart < text.size() && text[unitStart] == ' ')
            ++unitStart;
        size_t unitLength = 0;
        const uint64_t unit = digits <= 15 ? UnitAt(text, unitStart, unitLength) : 0;
        if (unit != 0) {
            const double bytes = std::round(number * static_cast<double>(unit));
            if (bytes < 9.0e18)
                last = static_cast<uint64_t>(bytes);
            end = unitStart + unitLength;
        }
        afterWord = true;
        i = end;
    }
    return last;
}

}  // namespace

TorrentTraits ReadTorrentTraits(std::string_view title)
{
    const std::vector<std::string> words = Words(title);
    TorrentTraits traits;
    traits.resolution = FirstMatch(words, kResolutions);
    traits.source = FirstMatch(words, kSources);
    traits.videoCodec = FirstMatch(words, kCodecs);
    const std::string dolby = FirstMatch(words, kDolbyVision);
    const std::string hdr = FirstMatch(words, kHdr);
    traits.hdr = dolby.empty() ? hdr : hdr.empty() ? dolby : dolby + ", " + hdr;
    traits.sizeBytes = LastSize(title);
    return traits;
}

std::string FormatSize(uint64_t bytes)
{
    constexpr std::array<const char*, 5> kUnits = {"KB", "MB", "GB", "TB", "PB"};
    if (bytes < 1024)
        return std::to_string(bytes) + " B";
    double value = static_cast<double>(bytes) / 1024;
    size_t unit = 0;
    while (value >= 1024 && unit + 1 < kUnits.size()) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.2f %s", value, kUnits[unit]);
    return text;
}
