// Short reviews that carry markup, from a hostile review service: the review
// window opened from a film shows each comment as the text it is, in its cell
// and in its tooltip, and velmora-cli prints it as sent.
#include "app/windows/ReviewWindow.h"
#include "catalogue/SiteConfig.h"
#include "cli/CliRun.h"
#include "faults/hostile/HostileSite.h"
#include "support/ModalAnswers.h"

#include <QDeadlineTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace hostile;

TEST(HostileReviewTest, CommentsShowTheirMarkupAsText)
{
    // Taken for markup, an image would be loaded from the user's disk.
    const std::vector<std::string> comments = {
        "<b>好看</b> &amp; <table><td>难忘</td>",
        "<img src=\"velmora-no-such-file.png\">好看",
        "<span>好看</span>",
        "<a href=\"http://example.invalid/\">链接</a>",
        "好看",
    };
    constexpr int kMarkupWithoutLook = 2;  // drawn as rich text, it would look like row 4
    constexpr int kPlain = 4;              // same row parity: same background

    FaultServer site;
    site.on("/", FaultServer::Answer(HomePage({"星河拾荒者"})));
    site.on("/subject/" + FilmId(0) + ".html", FaultServer::Answer(DetailPage(FilmId(0), "种子")));
    site.on("/jumpto.php", FaultServer::Answer(JumpPage(site.host())));
    site.on("/subject/77/comments", FaultServer::Answer(CommentPage(comments)));
    SetSiteHosts({site.host(), site.host(), site.host()});

    auto main = std::make_unique<MainWindow>();
    main->show();
    main->created();
    ASSERT_TRUE(WaitUntil([&] { return main->filmList(0)->rowCount() == 1; }));
    DetailWindow* detail = OpenFilmFromHome(*main, 0, "种子");
    ASSERT_NE(detail, nullptr);

    std::vector<QString> tips;
    bool lookedAlike = true;
    QString why;  // what the list said when it stayed empty
    QTimer poll;
    QDeadlineTimer deadline;
    ModalAnswers answers;
    answers.then([&](QWidget* modal) {
        auto* list = Control<ReportList>(qobject_cast<ReviewWindow*>(modal), "超级列表框1");
        // Watched by a timer of the window's own loop: a loop nested in this
        // call would hold back the loader's hand-offs to the window.
        deadline.setRemainingTime(10000);
        QObject::connect(&poll, &QTimer::timeout, modal, [&, modal, list] {
            const bool filled = list && list->rowCount() == static_cast<int>(comments.size());
            if (!filled && !deadline.hasExpired())
                return;
            poll.stop();
            if (filled) {
                const auto drawn = [&](int row) {
                    const QModelIndex cell = list->model()->index(row, kReviewComment);
                    list->scrollTo(cell);
                    return list->viewport()->grab(list->visualRect(cell)).toImage();
                };
                lookedAlike = drawn(kMarkupWithoutLook) == drawn(kPlain);
                for (int row = 0; row < list->rowCount(); ++row)
                    tips.push_back(HoverTip(list, row, kReviewComment));
            } else if (list) {
                why = list->emptyText();
            }
            modal->close();
        });
        poll.start(10);
    });
    Control<QPushButton>(detail, "超级按钮_豆瓣评价")->click();  // returns once the window closed
    EXPECT_TRUE(answers.done());
    EXPECT_EQ(answers.unexpected(), 0);
    EXPECT_FALSE(lookedAlike) << "a comment's tags were taken for markup in its cell";
    ASSERT_EQ(tips.size(), comments.size()) << why.toStdString();
    for (size_t i = 0; i < comments.size(); ++i)
        EXPECT_EQ(tips[i].toStdString(), comments[i]) << i;
    detail->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const CliResult run =
        RunCliWith({"--catalogue-host", site.host(), "--review-host", site.host(), "reviews", FilmId(0)});
    EXPECT_EQ(run.status, kCliFound) << run.err;
    std::vector<std::string> printed;
    for (const auto& row : TsvRows(run.out))
        printed.push_back(row.at(1));
    EXPECT_EQ(printed, comments);
}

}  // namespace
