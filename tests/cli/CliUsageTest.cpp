// velmora-cli's answers to mistakes: a one-line usage, a "did you mean" guess
// where one is close, status 2; the full help only when asked for; and the
// tool's own messages in the user's language.
#include "cli/CliUsage.h"
#include "cli/CliRun.h"
#include "cli/CliTranslation.h"

#include <gtest/gtest.h>

namespace {

// Counts matches, stepping one character past each one so overlapping matches count too:
// Count("aaa", "aa") is 2.
size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Each mistake exits with kCliUsage, prints nothing on standard output, and writes a prefixed
// reason with at most one guess, then the one-line usage, never the full help.
TEST(CliUsageErrors, MistakesGiveTheShortUsageAGuessAndStatusTwo)
{
    struct Case {
        std::vector<std::string> args;
        const char* says;
        const char* guess;  // null: no guess
    };
    const Case cases[] = {
        {{"serch", "x"}, "unknown command 'serch'", "search"},
        {{"subtitels", "x"}, "unknown command 'subtitels'", "subtitles"},
        {{"detial", "1"}, "unknown command 'detial'", "detail"},
        {{"frobnicate"}, "unknown command 'frobnicate'", nullptr},
        {{"--jsn", "home"}, "unknown option '--jsn'", "--json"},
        {{"--ouput", "f", "torrent", "1", "2"}, "unknown option '--ouput'", "--output"},
        {{"--catalog-host", "h", "home"}, "unknown option '--catalog-host'", "--catalogue-host"},
        {{"--zzzzzz", "home"}, "unknown option '--zzzzzz'", nullptr},
        {{}, "no command given", nullptr},
        {{"--demo", "--catalogue-host", "127.0.0.1:1", "home"}, "--catalogue-host", nullptr},
        {{"--demo", "--review-host", "127.0.0.1:1", "reviews", "1"}, "--review-host", nullptr},
        {{"--fields", "home"}, "--fields", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const CliResult run = RunCliWith(c.args);
        EXPECT_EQ(run.status, kCliUsage);
        EXPECT_EQ(run.out, "");
        // rfind starting at position 0 can only match at the start, so this checks that the text
        // begins with "velmora-cli: ".
        EXPECT_EQ(run.err.rfind("velmora-cli: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(Count(run.err, "Did you mean"), c.guess ? 1u : 0u) << run.err;
        if (c.guess)
            EXPECT_NE(run.err.find(std::string("Did you mean '") + c.guess + "'?"), std::string::npos) << run.err;
        // One usage line and where the help is, never the whole help.
        EXPECT_EQ(Count(run.err, "Usage: velmora-cli"), 1u) << run.err;
        EXPECT_EQ(run.err.find("Commands:"), std::string::npos) << run.err;
        // At most four newlines keep the reason, the guess, the usage line and the pointer to the
        // help short.
        EXPECT_LE(Count(run.err, "\n"), 4u) << run.err;
    }
}

// An exact name returns itself, and so does a case-only difference ("HOME" gives home). A typo or
// a unique prefix ("sea") gives the nearest name. A prefix shared by two commands ("sub"), a word
// far from every name, an empty word, or 1000 letters give none.
TEST(CliUsageErrors, TheGuessIsTheClosestNameOrNone)
{
    const QStringList commands = CliCommandNames();
    const std::pair<const char*, const char*> cases[] = {
        {"hmoe", "home"},
        {"magent", "magnet"},
        {"subtitle", "subtitle"},
        {"reveiws", "reviews"},
        {"sea", "search"},
        {"sub", ""},  // the beginning of two commands
        {"x", ""},
        {"torrents", "torrent"},
        {"HOME", "home"},
        {"", ""},
    };
    for (const auto& [word, guess] : cases)
        EXPECT_EQ(ClosestName(QString::fromUtf8(word), commands), QString::fromUtf8(guess)) << word;
    EXPECT_EQ(ClosestName(QString(1000, QLatin1Char('a')), commands), QString());
}

TEST(CliUsageErrors, HelpIsTheFullTextWithExamples)
{
    const CliResult help = RunCliWith({"--help"});
    EXPECT_EQ(help.status, kCliFound);
    EXPECT_EQ(help.err, "");
    // The help must hold every section header and an example, including the settings file line.
    for (const char* part : {"Usage: velmora-cli", "Commands:", "Options:", "Examples:", "velmora-cli --demo home",
                             "--fields", "Exit status:", "Settings file:"})
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
}

// While a CliTranslation object exists, the tool's messages follow its locale: every Chinese
// locale tried gives Chinese, while French and C fall back to English.
TEST(CliLanguage, TheToolsMessagesFollowTheLocale)
{
    struct Case {
        const char* locale;
        const char* says;
    };
    const Case cases[] = {
        {"zh_CN", "未知命令“serch”"},         {"zh_TW", "未知命令“serch”"},         {"zh_SG", "用法：velmora-cli"},
        {"en_US", "unknown command 'serch'"}, {"fr_FR", "unknown command 'serch'"}, {"C", "Did you mean 'search'?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        // The translation lasts only for this loop pass, so each case runs with just its own
        // locale.
        const CliTranslation translation{QLocale(QString::fromLatin1(c.locale))};
        const CliResult run = RunCliWith({"serch", "x"});
        EXPECT_EQ(run.status, kCliUsage);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    // Back to English once the translation is gone; the help in Chinese keeps its examples.
    EXPECT_NE(RunCliWith({"serch"}).err.find("unknown command"), std::string::npos);
    const CliTranslation chinese{QLocale(QStringLiteral("zh_CN"))};
    // translated() reports that a Chinese translation was loaded for zh_CN.
    EXPECT_TRUE(chinese.translated());
    const CliResult help = RunCliWith({"--help"});
    EXPECT_NE(help.out.find("示例："), std::string::npos) << help.out;
    // The translated help still carries the commands of the examples unchanged.
    EXPECT_NE(help.out.find("velmora-cli --json detail 23051"), std::string::npos) << help.out;
}

}  // namespace
