#include "subtitles/SubtitleNames.h"

#include "catalogue/pages/PlainTitle.h"
#include "subtitles/Utf8Names.h"

#include <array>
#include <vector>

namespace {

std::string AsciiLower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string LastPiece(const std::string& name)
{
    const size_t cut = name.find_last_of("/\\");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

// ASCII letter-and-digit words of a name; everything else separates them.
std::vector<std::string> Words(const std::string& name)
{
    std::vector<std::string> words;
    std::string word;
    for (const char c : AsciiLower(name)) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

bool HasAny(const std::string& name, std::initializer_list<const char*> pieces)
{
    for (const char* piece : pieces)
        if (name.find(piece) != std::string::npos)
            return true;
    return false;
}

bool HasWord(const std::vector<std::string>& words, std::initializer_list<const char*> wanted)
{
    for (const std::string& word : words)
        for (const char* one : wanted)
            if (word == one)
                return true;
    return false;
}

}  // namespace

std::string SubtitleExtension(const std::string& name)
{
    const std::string last = LastPiece(name);
    const size_t dot = last.rfind('.');
    return dot == std::string::npos ? std::string() : AsciiLower(last.substr(dot + 1));
}

bool IsSubtitleName(const std::string& name)
{
    static constexpr std::array kinds{"srt", "ass", "ssa", "sub", "idx", "sup", "vtt"};
    const std::string extension = SubtitleExtension(name);
    for (const char* kind : kinds)
        if (extension == kind)
            return true;
    return false;
}

bool IsTextSubtitleName(const std::string& name)
{
    const std::string extension = SubtitleExtension(name);
    return extension == "srt" || extension == "ass" || extension == "ssa" || extension == "vtt" || extension == "sub";
}

bool IsPictureSub(const std::string& bytes)
{
    // An MPEG program stream starts with a pack header, 00 00 01 BA.
    return bytes.size() >= 4 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 1 &&
           static_cast<unsigned char>(bytes[3]) == 0xBA;
}

SubtitleLanguage LanguageOfName(const std::string& name)
{
    const std::vector<std::string> words = Words(name);
    if (HasAny(name, {"双语", "雙語", "中英", "简英", "繁英", "簡英"}) || HasWord(words, {"bilingual", "dual"}))
        return SubtitleLanguage::Bilingual;
    const bool simplified =
        HasAny(name, {"简体", "简中", "簡體", "简"}) || HasWord(words, {"chs", "sc", "gb", "zhs", "hans"});
    const bool traditional =
        HasAny(name, {"繁体", "繁體", "繁中", "繁"}) || HasWord(words, {"cht", "tc", "big5", "zht", "hant"});
    const bool english = HasAny(name, {"英文", "英语", "英語", "英字"}) || HasWord(words, {"eng", "en", "english"});
    if (english && (simplified || traditional))
        return SubtitleLanguage::Bilingual;
    if (simplified)
        return SubtitleLanguage::Simplified;
    if (traditional)
        return SubtitleLanguage::Traditional;
    if (english)
        return SubtitleLanguage::English;
    return SubtitleLanguage::Unknown;
}

std::string LanguageTag(SubtitleLanguage language)
{
    switch (language) {
    case SubtitleLanguage::Simplified: return "chs";
    case SubtitleLanguage::Traditional: return "cht";
    case SubtitleLanguage::English: return "eng";
    case SubtitleLanguage::Bilingual: return "chs-eng";
    case SubtitleLanguage::Unknown: break;
    }
    return {};
}

std::string NameAfterVideo(const std::string& videoFileName, SubtitleLanguage language, const std::string& extension)
{
    std::string stem = LastPiece(videoFileName);
    const size_t dot = stem.rfind('.');
    if (dot != std::string::npos && dot > 0)
        stem.resize(dot);
    const std::string tag = LanguageTag(language);
    if (!tag.empty())
        stem += "." + tag;
    return SafeUtf8FileName(stem, extension);
}
