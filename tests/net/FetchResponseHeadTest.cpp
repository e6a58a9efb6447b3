// Reading the header block from the raw head bytes, for the cases a server in
// the request tests does not easily stage: which line is the Location, which
// status counts, which block is the last one whole.
#include "net/ResponseHead.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct HeadCase {
    const char* name;
    std::string bytes;
    bool complete;
    std::string block;
    int status;
    std::string location;
};

void PrintTo(const HeadCase& c, std::ostream* os)
{
    *os << c.name;
}

class ResponseHeadTest : public ::testing::TestWithParam<HeadCase> {};

TEST_P(ResponseHeadTest, LastCompleteBlockWithItsStatusAndLocation)
{
    const HeadCase& c = GetParam();
    const ResponseHead head = ParseResponseHead(c.bytes);
    EXPECT_EQ(head.complete, c.complete);
    EXPECT_EQ(head.block, c.block);
    EXPECT_EQ(head.status, c.status);
    EXPECT_EQ(head.location, c.location);
}

INSTANTIATE_TEST_SUITE_P(
    ParseResponseHead, ResponseHeadTest,
    ::testing::Values(
        // Only a line named Location counts, not one whose name ends in it.
        HeadCase{"LocationByItsWholeName",
                 "HTTP/1.1 302 Found\r\nContent-Location: /wrong\r\nX-Location: /wrong\r\nlocation:\t /right \r\n\r\n",
                 true,
                 "HTTP/1.1 302 Found\r\nContent-Location: /wrong\r\nX-Location: /wrong\r\nlocation:\t /right \r\n\r\n",
                 302, "/right"},
        // A block cut off leaves the one before it as the last whole block.
        HeadCase{"UnfinishedBlockAfterAWholeOne",
                 "HTTP/1.1 302 Found\r\nLocation: /a\r\n\r\nHTTP/1.1 200 OK\r\nContent-Le", true,
                 "HTTP/1.1 302 Found\r\nLocation: /a\r\n\r\n", 302, "/a"},
        // A status line inside an open block starts the block anew.
        HeadCase{"StatusLineRestartsTheBlock", "HTTP/1.1 200 OK\r\nX-A: 1\r\nHTTP/1.1 404 Not Found\r\n\r\n", true,
                 "HTTP/1.1 404 Not Found\r\n\r\n", 404, ""},
        HeadCase{"StatusOverThreeDigitsIsNone", "HTTP/1.1 2000 OK\r\n\r\n", true, "HTTP/1.1 2000 OK\r\n\r\n", 0, ""},
        HeadCase{"LinesBeforeAnyStatusLineIgnored", "X-Early: 1\r\n\r\n", false, "", 0, ""},
        HeadCase{"LastPieceWithoutLineFeedIsNoLine", "HTTP/1.1 200 OK\r\n\r", false, "", 0, ""}),
    [](const ::testing::TestParamInfo<HeadCase>& p) { return std::string(p.param.name); });

}  // namespace
