// velmora-cli's progress line: on a terminal it shows from the first request,
// rewrites itself, and is gone before any row and at the end, so that the
// screen holds exactly what the output holds; elsewhere nothing shows.
#include "cli/CliProgress.h"
#include "cli/CliOverDemo.h"
#include "cli/CliRun.h"
#include "demo/DemoCatalogue.h"
#include "demo/DemoSite.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// What a terminal shows after `bytes`: lines of text, with carriage return,
// "erase to the line's end" and line feed obeyed, and the cursor's line last.
std::vector<std::string> Screen(const std::string& bytes)
{
    std::vector<std::string> lines(1);
    size_t column = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::string& line = lines.back();
        if (bytes[i] == '\r') {
            column = 0;
        } else if (bytes[i] == '\n') {
            lines.emplace_back();
            column = 0;
        } else if (bytes.compare(i, 3, "\x1b[K") == 0) {
            line.resize(std::min(line.size(), column));
            i += 2;
        } else {
            if (column < line.size())
                line[column] = bytes[i];
            else
                line += bytes[i];
            ++column;
        }
    }
    return lines;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    lines.emplace_back();  // the cursor's line after the last line feed
    return lines;
}

// Runs the tool with its output and its error stream on one terminal.
struct OnOneTerminal {
    int status = -1;
    std::string screenBytes;  // both streams as the terminal got them
    std::string out;          // the output alone
};

OnOneTerminal RunOnTerminal(const std::vector<std::string>& args)
{
    std::ostringstream terminal, outOnly;
    // A stream that writes to the terminal and keeps a copy of the output.
    struct Tee : std::streambuf {
        std::ostream& a;
        std::ostream& b;
        Tee(std::ostream& a, std::ostream& b) : a(a), b(b) {}
        int overflow(int c) override
        {
            a.put(static_cast<char>(c));
            b.put(static_cast<char>(c));
            return c;
        }
    } tee(terminal, outOnly);
    std::ostream out(&tee);
    std::vector<std::string> arguments{"velmora-cli"};
    arguments.insert(arguments.end(), args.begin(), args.end());
    CliTerminal attached;
    attached.err = true;
    attached.out = true;
    attached.columns = 80;
    OnOneTerminal result;
    result.status = RunCli(arguments, out, terminal, attached);
    result.screenBytes = terminal.str();
    result.out = outOnly.str();
    return result;
}

using CliProgressTest = CliOverDemo;

TEST_F(CliProgressTest, TheScreenHoldsTheRowsAloneAndProgressShowedFromTheFirstRequest)
{
    for (const auto& args : {site({"search", demo::kThreePageKeyword}), site({"home"}),
                             site({"detail", demo::kFullFilm}), site({"--json", "search", demo::kTwoPageKeyword})}) {
        SCOPED_TRACE(args[2]);
        const OnOneTerminal run = RunOnTerminal(args);
        ASSERT_EQ(run.status, kCliFound);
        ASSERT_FALSE(run.out.empty());
        EXPECT_EQ(Screen(run.screenBytes), Lines(run.out));
        // Before the first row, a line of progress was drawn.
        const size_t firstRow = run.screenBytes.find(run.out.substr(0, run.out.find('\n')));
        const std::string before = run.screenBytes.substr(0, firstRow);
        EXPECT_EQ(before.rfind("\r\x1b[K", 0), 0u) << before;
        EXPECT_GT(before.size(), 2 * std::string("\r\x1b[K").size()) << "no progress text before the first row";
    }
}

TEST_F(CliProgressTest, AFailureLeavesItsReasonAloneOnItsLine)
{
    const OnOneTerminal run = RunOnTerminal({"--catalogue-host", "127.0.0.1:1", "search", "x"});
    EXPECT_EQ(run.status, kCliSiteFailure);
    // The table's header, then the reason.
    const std::vector<std::string> screen = Screen(run.screenBytes);
    ASSERT_EQ(screen.size(), 3u);
    EXPECT_EQ(screen[0] + "\n", run.out);
    EXPECT_NE(screen[1].find("连接被拒绝"), std::string::npos) << screen[1];
    EXPECT_EQ(screen[1].find("Search"), std::string::npos) << screen[1];
    EXPECT_EQ(screen[2], "");
}

TEST_F(CliProgressTest, NothingShowsWhenTheErrorStreamIsNoTerminal)
{
    const CliResult run = RunCliWith(site({"search", demo::kThreePageKeyword}));
    EXPECT_EQ(run.status, kCliFound);
    EXPECT_EQ(run.err, "");
}

TEST(CliProgressLine, ALineNeverOutgrowsTheTerminalNorCarriesControls)
{
    for (const int columns : {10, 0}) {
        std::ostringstream out, err;
        {
            CliProgress progress(out, err, true, columns);
            progress.show(QStringLiteral("搜索结果 12345/67890 \x1b[2J"));
        }
        const std::vector<std::string> screen = Screen(err.str());
        ASSERT_EQ(screen.size(), 1u);
        EXPECT_EQ(screen[0], "");  // cleared at the end
        const std::string drawn = err.str().substr(4, err.str().rfind('\r') - 4);
        EXPECT_FALSE(drawn.empty());
        EXPECT_EQ(drawn.find('\x1b'), std::string::npos) << drawn;
        if (columns > 0)  // four wide characters and a space fill nine of ten cells
            EXPECT_EQ(drawn, "搜索结果 ");
    }
}

}  // namespace
