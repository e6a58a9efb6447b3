// What the windows keep in config.ini between runs: each list's sort, the main
// window's size and place, the other windows' sizes; kept as lines of the
// user's file, which otherwise stays as it was, and passed over when a line
// does not read.
#include "app/startup/RememberedPlaces.h"
#include "app/lists/ReportList.h"
#include "app/runs/Workers.h"
#include "app/startup/Velmora.h"
#include "app/windows/DetailWindow.h"
#include "app/windows/FilmOpener.h"
#include "app/windows/MainWindow.h"
#include "app/windows/ReviewWindow.h"
#include "catalogue/ConfigLocation.h"
#include "catalogue/SiteConfig.h"
#include "support/WorkerWait.h"

#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

class RememberedPlacesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("config.ini"));
        SetConfigFileOption(path);
        SetSiteHosts({"127.0.0.1:1", "127.0.0.1:1", "127.0.0.1:1"});
        Velmora::get().setRemembersPlaces(true);
    }
    void TearDown() override
    {
        Velmora::get().setRemembersPlaces(false);
        SetConfigFileOption({});
        WaitForWorkers();
    }

    std::string file() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }
    void writeFile(const QByteArray& bytes) const
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    static void clickHeader(ReportList* list, int column)
    {
        QHeaderView* header = list->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    }

    QTemporaryDir dir;
    QString path;
};

TEST_F(RememberedPlacesTest, AListsSortIsKeptInTheUsersFileAndComesBack)
{
    writeFile("; my settings\r\n[xiazaidakai]\r\nxiazaidakai=1\r\n");
    {
        MainWindow window;
        window.show();
        clickHeader(window.filmList(0), kFilmRating);
        clickHeader(window.filmList(2), kFilmTitle);
        clickHeader(window.filmList(2), kFilmTitle);
    }
    // The user's lines stay; the window's size follows as it closed.
    EXPECT_EQ(file().substr(0, 73),
              "; my settings\r\n[xiazaidakai]\r\nxiazaidakai=1\r\n[lists]\r\nhot=2d\r\nsearch=1d\r\n");
    MainWindow again;
    EXPECT_EQ(again.filmList(0)->sortColumn(), kFilmRating);
    EXPECT_EQ(again.filmList(0)->sortOrder(), Qt::DescendingOrder);
    EXPECT_EQ(again.filmList(1)->sortColumn(), -1);  // never sorted: the site's order
    EXPECT_EQ(again.filmList(2)->sortColumn(), kFilmTitle);
    EXPECT_EQ(again.filmList(2)->sortOrder(), Qt::DescendingOrder);
    // The site's order is kept as such.
    clickHeader(again.filmList(0), kFilmNumber);
    EXPECT_NE(file().find("hot=0a"), std::string::npos);
}

TEST_F(RememberedPlacesTest, WindowsComeBackAtTheSizeTheyWereLeftAndTheMainWindowInItsPlace)
{
    {
        MainWindow main;
        main.show();
        main.resize(400, 700);
        main.move(80, 90);
        auto* detail = new DetailWindow;
        detail->show();
        detail->resize(700, 720);
        detail->close();
        delete detail;
        main.hide();
    }
    EXPECT_NE(file().find("main=400x700+80+90"), std::string::npos) << file();
    EXPECT_NE(file().find("detail=700x720\n"), std::string::npos) << file();

    MainWindow main;
    main.show();
    EXPECT_EQ(main.size(), QSize(400, 700));
    EXPECT_EQ(main.pos(), QPoint(80, 90));
    EXPECT_EQ(main.filmList(0)->size(), QSize(383, 546));
    OpenFilm();
    DetailWindow* detail = Velmora::get().detailWindow();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->size(), QSize(700, 720));
    // Its place is still the main window's right edge.
    EXPECT_EQ(detail->pos(), QPoint(80 + main.frameGeometry().width(), 90));
    delete detail;
}

TEST_F(RememberedPlacesTest, LinesThatDoNotReadArePassedOver)
{
    writeFile("[lists]\nhot=99d\nnew=1x\nsearch=3a\n[windows]\nmain=abc\nreviews=10x10\ndetail=99999x99999\n");
    MainWindow main;
    EXPECT_EQ(main.filmList(0)->sortColumn(), -1);  // no such column
    EXPECT_EQ(main.filmList(1)->sortColumn(), -1);
    EXPECT_EQ(main.filmList(2)->sortColumn(), -1);  // a hidden column
    EXPECT_EQ(main.size(), QSize(320, 652));
    EXPECT_EQ(main.pos(), QPoint(50, 50));
    ReviewWindow reviews;
    EXPECT_EQ(reviews.size(), QSize(746, 412));  // never below its layout
    DetailWindow detail;
    EXPECT_LT(detail.width(), 99999);  // never beyond the screen
}

TEST_F(RememberedPlacesTest, NothingIsKeptUnlessTheProgramAsksForIt)
{
    Velmora::get().setRemembersPlaces(false);
    writeFile("[lists]\nhot=2d\n");
    MainWindow main;
    main.show();
    EXPECT_EQ(main.filmList(0)->sortColumn(), -1);
    clickHeader(main.filmList(0), kFilmTitle);
    main.resize(500, 700);
    main.hide();
    EXPECT_EQ(file(), "[lists]\nhot=2d\n");
}

}  // namespace
