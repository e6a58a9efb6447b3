// What a subtitle file's name tells: whether it is a subtitle at all, which
// language it probably holds, and the name it takes beside a video. Names are
// UTF-8. Pure; safe on any thread.
#pragma once

#include <string>

// The language a subtitle's name hints at.
enum class SubtitleLanguage {
    Unknown,
    Simplified,   // 简体, chs, sc, gb
    Traditional,  // 繁体, cht, tc, big5
    English,      // 英文, eng, en
    Bilingual,    // 双语, 中英, bilingual, or a Chinese and an English hint together
};

// The subtitle kinds the program unpacks: .srt, .ass, .ssa, .sub, .idx, .sup
// and .vtt, in any letter case. The name may be a path inside an archive.
bool IsSubtitleName(const std::string& name);

// The extension of `name` after its last dot, in lower case ("srt"); empty
// when its last path piece has no dot.
std::string SubtitleExtension(const std::string& name);

// True for the kinds that hold text in some encoding (.srt, .ass, .ssa, .vtt
// and .sub); .idx, .sup and a picture .sub are left as they are
// (IsPictureSub).
bool IsTextSubtitleName(const std::string& name);

// A .sub that holds VobSub pictures (an MPEG stream) rather than text.
bool IsPictureSub(const std::string& bytes);

// The language hint of a name (the whole path inside the archive counts: a
// folder "简体" holds simplified subtitles). Words are read in ASCII letter
// case ignored and only as whole words ("chs" in "Film.chs.srt", not in
// "chsX"); Chinese hints anywhere.
SubtitleLanguage LanguageOfName(const std::string& name);

// The tag a language adds to a file named after a video: "chs", "cht", "eng",
// "chs-eng"; empty for Unknown.
std::string LanguageTag(SubtitleLanguage language);

// The name a subtitle takes beside `videoFileName` (a name, not a path):
// "<video name without its extension>.<tag>.<extension>", without the tag for
// Unknown; "Film.2019.1080p.mkv", Simplified, "srt" give
// "Film.2019.1080p.chs.srt". Made safe like a downloaded name (SafeFileName);
// empty when nothing is left to name a file by.
std::string NameAfterVideo(const std::string& videoFileName, SubtitleLanguage language, const std::string& extension);
