// The review loader without any window: a test port against a loopback
// catalogue (the jump page) and a loopback review service (the comment page):
// the two hops, the addresses they use, the rows, and why a load gave none.
#include "companions/ReviewLoader.h"
#include "net/InetFetch.h"
#include "support/LoopbackServer.h"
#include "support/RawSocketServer.h"
#include "text/Encodings.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>

namespace {

constexpr const char* kHtml = "text/html; charset=utf-8";

// One comment as the service writes it; an empty date leaves the date span out.
std::string Comment(int n, const std::string& date, const std::string& text = {})
{
    const std::string number = std::to_string(n);
    std::string item = "<div class=\"comment-item\">\n<span class=\"votes pr5\">" + std::to_string(100 - n) +
                       "</span>\n<a title=\"用户" + number + "\" href=\"/people/" + number + "/\">用户" + number +
                       "</a>\n";
    if (!date.empty())
        item += "<span class=\"\">\n" + std::string(20, ' ') + date + "\n" + std::string(16, ' ') + "</span>\n";
    item += "<p class=\"\">" + (text.empty() ? "第" + number + "条短评" : text) + "\n</p>\n</div>\n";
    return item;
}

// Twenty comments; the 5th runs over three lines, the 12th has no date.
std::string TwentyComments()
{
    std::string page = "<html><body>\n";
    for (int n = 1; n <= 20; ++n)
        page += Comment(n, n == 12 ? "" : "2020-03-" + std::to_string(n), n == 5 ? "第一行\n第二行\n第三行" : "");
    return page + "</body></html>\n";
}

struct Seen : ReviewPort {
    std::vector<std::vector<ReviewRow>> batches;
    std::vector<LoadFailure> failures;
    bool addRows(const std::vector<ReviewRow>& rows) override
    {
        batches.push_back(rows);
        return true;
    }
    void failed(const LoadFailure& why) override { failures.push_back(why); }
};

std::vector<std::string> Targets(const LoopbackServer& server)
{
    std::vector<std::string> all;
    for (const auto& r : server.requests())
        all.push_back(r.target);
    return all;
}

// The catalogue answers the jump page with `jumpPage` (with "{{REVIEW}}"
// standing for the review host); the review service answers every comment
// page with `comments`.
class ReviewLoaderTest : public testing::Test {
protected:
    void serve(const std::string& jumpPage, const std::string& comments, int commentStatus = 200)
    {
        const std::string reviewHost = review.host();
        auto answer = [=](const httplib::Request&, httplib::Response& res) {
            std::string page = jumpPage;
            for (size_t at = page.find("{{REVIEW}}"); at != std::string::npos; at = page.find("{{REVIEW}}"))
                page.replace(at, 10, reviewHost);
            res.set_content(page, kHtml);
        };
        // Film 1's jump page forwards to another address first.
        catalogue.server().Get("/jumpto.php", [=](const httplib::Request& req, httplib::Response& res) {
            if (req.get_param_value("aid") == "1")
                res.set_redirect("/film/1/douban");
            else
                answer(req, res);
        });
        catalogue.server().Get("/film/1/douban", answer);
        review.server().Get(R"(/subject/(\d*)/comments)", [=](const httplib::Request& req, httplib::Response& res) {
            // Like the service, no subject is no page.
            const bool none = req.matches[1].str().empty();
            res.status = none ? 404 : commentStatus;
            res.set_content(none ? "<p>页面不存在</p>" : comments, kHtml);
        });
        catalogue.start();
        review.start();
    }

    LoopbackServer catalogue;
    LoopbackServer review;
};

const std::string kJump = "<p><a href=\"https://{{REVIEW}}/subject/1292052/\">去豆瓣</a></p>";

TEST_F(ReviewLoaderTest, FollowsTheTwoHopsAndHandsOverOneRowPerCommentByPosition)
{
    serve(kJump, TwentyComments());
    Seen seen;
    ReviewLoader(catalogue.host(), review.host(), "12345", seen);

    EXPECT_EQ(Targets(catalogue), std::vector<std::string>{"/jumpto.php?aid=12345"});
    EXPECT_EQ(Targets(review), std::vector<std::string>{"/subject/1292052/comments?sort=new_score"});
    // The jump page goes out with the second request routine's own headers.
    EXPECT_EQ(catalogue.requests()[0].header("Cache-Control"), "no-cache");
    EXPECT_TRUE(seen.failures.empty());
    ASSERT_EQ(seen.batches.size(), 1u);
    const auto& rows = seen.batches[0];
    ASSERT_EQ(rows.size(), 20u);
    EXPECT_EQ(GbkToUtf8(rows[0].comment), "第1条短评");
    EXPECT_EQ(rows[0].votes, "99");
    EXPECT_EQ(GbkToUtf8(rows[0].author), "用户1");
    EXPECT_EQ(rows[0].date, "2020-03-1");
    EXPECT_EQ(GbkToUtf8(rows[4].comment), "第一行\n第二行\n第三行");  // the whole comment
    EXPECT_EQ(rows[11].date, "2020-03-13");  // by position: the dates after the missing one move up
    EXPECT_EQ(rows[18].date, "2020-03-20");
    EXPECT_EQ(rows[19].date, "");
    EXPECT_EQ(GbkToUtf8(rows[19].author), "用户20");
}

TEST_F(ReviewLoaderTest, EmptyIdsGoIntoTheNextAddressAsTheyAre)
{
    struct Case {
        const char* name;
        const char* link;
        std::string jumpPage;
        const char* jumpTarget;
    };
    const Case cases[] = {
        {"no film id", "/subject/23051.html", kJump, "/jumpto.php?aid="},
        {"no subject link", "/download.php?id=7&uhash=x", "<p>没有找到这部影片的豆瓣页面。</p>", "/jumpto.php?aid=7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer ownCatalogue;
        LoopbackServer ownReview;
        ownCatalogue.server().Get("/jumpto.php", [&](const httplib::Request&, httplib::Response& res) {
            std::string page = c.jumpPage;
            if (const size_t at = page.find("{{REVIEW}}"); at != std::string::npos)
                page.replace(at, 10, ownReview.host());
            res.set_content(page, kHtml);
        });
        ownReview.server().Get(R"(/subject/(\d*)/comments)", [](const httplib::Request& req, httplib::Response& res) {
            res.status = req.matches[1].str().empty() ? 404 : 200;
            res.set_content(req.matches[1].str().empty() ? "<p>页面不存在</p>" : TwentyComments(), kHtml);
        });
        ownCatalogue.start();
        ownReview.start();
        Seen seen;
        ReviewLoader(ownCatalogue.host(), ownReview.host(), FilmIdFromTorrentLink(c.link), seen);
        EXPECT_EQ(Targets(ownCatalogue), std::vector<std::string>{c.jumpTarget});
        ASSERT_EQ(Targets(ownReview).size(), 1u);
        if (std::string(c.name) == "no subject link") {
            EXPECT_EQ(Targets(ownReview)[0], "/subject//comments?sort=new_score");
            // The reason is the page that held no link, not the comments.
            ASSERT_EQ(seen.failures.size(), 1u);
            EXPECT_EQ(seen.failures[0].kind, LoadFailure::Kind::LayoutUnknown);
            EXPECT_EQ(seen.failures[0].request.host, ownCatalogue.host());
            EXPECT_TRUE(seen.batches.empty());
        } else {
            // An empty film id still asks the catalogue; this one links a subject.
            EXPECT_EQ(Targets(ownReview)[0], "/subject/1292052/comments?sort=new_score");
            EXPECT_EQ(seen.batches.size(), 1u);
        }
    }
}

TEST_F(ReviewLoaderTest, TheJumpPageIsReadAfterItsRedirects)
{
    serve(kJump, TwentyComments());
    // The link is found on the page the redirect leads to.
    Seen seen;
    ReviewLoader(catalogue.host(), review.host(), "1", seen);
    EXPECT_EQ(Targets(catalogue), (std::vector<std::string>{"/jumpto.php?aid=1", "/film/1/douban"}));
    ASSERT_EQ(seen.batches.size(), 1u);
    EXPECT_EQ(seen.batches[0].size(), 20u);
}

TEST_F(ReviewLoaderTest, ACommentPageOfAnotherLayoutOrAFailedOneSaysWhy)
{
    struct Case {
        const char* name;
        int status;
        std::string page;
        LoadFailure::Kind kind;
        FetchFailure failure;
    };
    const Case cases[] = {
        {"another layout", 200, "<div class=\"comment\"><p>好看</p></div>", LoadFailure::Kind::LayoutUnknown,
         FetchFailure::None},
        {"empty", 200, "", LoadFailure::Kind::EmptyPage, FetchFailure::None},
        {"not found", 404, "<p>页面不存在</p>", LoadFailure::Kind::Request, FetchFailure::HttpStatus},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer ownCatalogue;
        LoopbackServer ownReview;
        ownCatalogue.server().Get("/jumpto.php", [&](const httplib::Request&, httplib::Response& res) {
            res.set_content("<a href=\"http://" + ownReview.host() + "/subject/5/\">", kHtml);
        });
        ownReview.server().Get(R"(/subject/(\d*)/comments)", [&c](const httplib::Request&, httplib::Response& res) {
            res.status = c.status;
            res.set_content(c.page, kHtml);
        });
        ownCatalogue.start();
        ownReview.start();
        Seen seen;
        ReviewLoader(ownCatalogue.host(), ownReview.host(), "3", seen);
        EXPECT_TRUE(seen.batches.empty());
        ASSERT_EQ(seen.failures.size(), 1u);
        EXPECT_EQ(seen.failures[0].kind, c.kind);
        EXPECT_EQ(seen.failures[0].request.failure, c.failure);
        EXPECT_EQ(seen.failures[0].request.host, ownReview.host());
    }
}

TEST_F(ReviewLoaderTest, ARefusedCatalogueIsTheReason)
{
    serve(kJump, TwentyComments());
    int closedPort = 0;
    {
        LoopbackServer gone;
        closedPort = gone.port();
    }
    Seen seen;
    ReviewLoader("127.0.0.1:" + std::to_string(closedPort), review.host(), "3", seen);
    // The comment page is still asked for, with the empty subject id.
    EXPECT_EQ(Targets(review), std::vector<std::string>{"/subject//comments?sort=new_score"});
    ASSERT_EQ(seen.failures.size(), 1u);
    EXPECT_EQ(seen.failures[0].kind, LoadFailure::Kind::Request);
    EXPECT_EQ(seen.failures[0].request.failure, FetchFailure::Refused);
}

TEST_F(ReviewLoaderTest, ACancelledLoadEndsItsStalledJumpPageAndGoesNoFurther)
{
    serve(kJump, TwentyComments());
    RawSocketServer silent;  // the catalogue takes the jump request and never answers
    auto token = std::make_shared<FetchCancel>();
    Seen seen;
    auto run = std::async(std::launch::async, [&] {
        FetchCancelScope scope(token);
        ReviewLoader(silent.host(), review.host(), "3", seen);
    });
    ASSERT_TRUE(silent.waitForRequests(1, std::chrono::seconds(10)));
    token->cancel();
    run.get();
    EXPECT_TRUE(Targets(review).empty());
    EXPECT_TRUE(seen.batches.empty());
    EXPECT_TRUE(seen.failures.empty());
}

}  // namespace
