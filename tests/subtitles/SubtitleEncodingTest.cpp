// Text subtitles in the encodings Chinese subtitles come in, made UTF-8.
#include "subtitles/SubtitleEncoding.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <vector>

namespace {

// A subtitle long enough for the detector to be sure of its encoding.
std::string SampleSrt(bool traditional = false)
{
    // The six sentences are stored as separate lines so that each one becomes its own numbered
    // cue.
    const std::vector<const char*> simplified = {"我们今天晚上去哪里吃饭？",       "你还记得那个下雨的夏天吗？",
                                                 "这件事情我从来没有告诉过别人。", "他们说火车明天早上才会到达。",
                                                 "请把窗户关上，外面的风太大了。", "我一直在等你的电话。"};
    // These are the same six sentences in traditional characters, because the BIG5 case encodes
    // them with windows-950-2000.
    const std::vector<const char*> traditionalLines = {"我們今天晚上去哪裡吃飯？",       "你還記得那個下雨的夏天嗎？",
                                                       "這件事情我從來沒有告訴過別人。", "他們說火車明天早上才會到達。",
                                                       "請把窗戶關上，外面的風太大了。", "我一直在等你的電話。"};
    std::string srt;
    int number = 1;
    for (const char* line : traditional ? traditionalLines : simplified) {
        // Cue n runs from second n to second n+1; for example, cue 1 yields "1\r\n00:00:01,000 -->
        // 00:00:02,000\r\n" followed by its line and a blank line. Six cues keep both seconds
        // fields to one digit, so the fixed "00:00:0" prefix stays right.
        srt += std::to_string(number) + "\r\n00:00:0" + std::to_string(number) + ",000 --> 00:00:0" +
               std::to_string(number + 1) + ",000\r\n" + line + "\r\n\r\n";
        ++number;
    }
    return srt;
}

std::string Encoded(const std::string& utf8, const char* charset)
{
    UErrorCode error = U_ZERO_ERROR;
    // The buffer allows four bytes out per input byte plus slack. A conversion that needs more
    // space sets the error code instead.
    std::string out(utf8.size() * 4 + 8, '\0');
    // ucnv_convert returns the number of bytes it wrote, which the resize below keeps; the
    // untouched zeros after that are dropped.
    const int32_t length = ucnv_convert(charset, "UTF-8", out.data(), static_cast<int32_t>(out.size()), utf8.data(),
                                        static_cast<int32_t>(utf8.size()), &error);
    // A failed conversion only marks the test as failed, so the case still runs with whatever was
    // converted.
    EXPECT_TRUE(U_SUCCESS(error)) << charset;
    out.resize(static_cast<size_t>(length));
    return out;
}

}  // namespace

TEST(SubtitleEncoding, ChineseEncodingsBecomeUtf8)
{
    const std::string simplified = SampleSrt();
    const std::string traditional = SampleSrt(true);
    // Each case gives the bytes handed in, the encoding name expected back and the UTF-8 the
    // result must equal.
    const struct {
        std::string bytes;
        const char* encoding;
        std::string utf8;
    } cases[] = {
        {Encoded(simplified, "windows-936-2000"), "GB18030", simplified},
        {Encoded(simplified, "gb18030"), "GB18030", simplified},
        {Encoded(traditional, "windows-950-2000"), "BIG5", traditional},
        {"\xFF\xFE" + Encoded(simplified, "UTF-16LE"), "UTF-16LE", simplified},
        {"\xFE\xFF" + Encoded(traditional, "UTF-16BE"), "UTF-16BE", traditional},
    };
    // Both the windows-936-2000 and the gb18030 bytes must report "GB18030". The UTF-16 cases get
    // their byte-order mark prepended by hand ahead of the converted body.
    for (const auto& c : cases) {
        const SubtitleText text = SubtitleToUtf8(c.bytes);
        EXPECT_TRUE(text.converted) << c.encoding;
        EXPECT_EQ(text.encoding, c.encoding);
        EXPECT_EQ(text.bytes, c.utf8) << c.encoding;
    }
}

TEST(SubtitleEncoding, Utf8AndAsciiStayAsTheyAre)
{
    // Plain UTF-8, UTF-8 behind its byte-order mark and pure ASCII must all come back byte for
    // byte, the mark included, with converted false.
    const std::string utf8 = SampleSrt();
    for (const std::string& bytes :
         {utf8, "\xEF\xBB\xBF" + utf8, std::string("1\r\n00:00:01,000 --> 00:00:02,000\r\nHi\r\n")}) {
        const SubtitleText text = SubtitleToUtf8(bytes);
        EXPECT_FALSE(text.converted);
        EXPECT_EQ(text.bytes, bytes);
    }
}

TEST(SubtitleEncoding, UnsureDetectionKeepsTheOriginalBytes)
{
    // Bytes that read as no text at all, and a UTF-16 mark over an odd, cut body.
    std::string noise;
    // Because 7919 is odd, i*7919 mod 256 takes every byte value once in each run of 256 i's: i=0
    // gives 13 and i=1 gives 252.
    for (int i = 0; i < 3000; ++i)
        noise += static_cast<char>((i * 7919 + 13) % 256);
    // The second input has to be built with its length, 6, because it holds zero bytes. After the
    // mark, 41 00 reads as 'A' and 00 D8 as an unpaired high surrogate.
    for (const std::string& bytes : {noise, std::string("\xFF\xFE\x41\x00\x00\xD8", 6)}) {
        const SubtitleText text = SubtitleToUtf8(bytes);
        // An unconverted result hands back the original bytes, not an empty string.
        EXPECT_FALSE(text.converted);
        EXPECT_EQ(text.bytes, bytes);
    }
}
