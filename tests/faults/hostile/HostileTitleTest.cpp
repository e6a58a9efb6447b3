// Film titles made to harm: served by a hostile catalogue to the windows and
// to velmora-cli. Each case checks what the user gets from both: the file a
// download proposes and writes, what a list draws and a tooltip reads, what
// the terminal prints, and every sound row of a page made to hide them.
#include "app/runs/TorrentDownloadRun.h"
#include "catalogue/ConfigLocation.h"
#include "catalogue/SiteConfig.h"
#include "cli/CliRun.h"
#include "faults/hostile/HostileSite.h"
#include "support/HomePageGenerator.h"
#include "support/ListRows.h"
#include "support/ModalAnswers.h"
#include "support/TerminalControls.h"
#include "support/TestDesktop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>

namespace {

using namespace hostile;

// Every file and folder under `folder`, hidden ones too, as paths relative to it.
std::vector<std::string> Tree(const std::filesystem::path& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        found.push_back(std::filesystem::relative(entry.path(), folder).string());
    std::sort(found.begin(), found.end());
    return found;
}

std::string Repeated(const std::string& unit, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += unit;
    return text;
}

class HostileTitleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { TestDesktop::SetUpHome(); }
    static void TearDownTestSuite() { TestDesktop::TearDownHome(); }

    void SetUp() override
    {
        TestDesktop::EmptyDesktop();
        ASSERT_TRUE(settings.isValid());
        // A settings file of the test's own: "下载并打开" is off.
        SetConfigFileOption(settings.filePath("config.ini"));
        Velmora::get().setFileOpenerForTests([this](const QString& path) { opened << path; });
        SetSiteHosts({site.host(), site.host(), site.host()});
    }
    void TearDown() override
    {
        if (DetailWindow* detail = Velmora::get().detailWindow())
            detail->close();
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Velmora::get().setFileOpenerForTests({});
        SetConfigFileOption({});
    }

    // The main window, once its hot list shows `rows` films.
    MainWindow& openMain(int rows)
    {
        main = std::make_unique<MainWindow>();
        main->show();
        main->created();
        EXPECT_TRUE(WaitUntil([&] { return main->filmList(0)->rowCount() == rows; }))
            << main->filmList(0)->emptyText().toStdString();
        return *main;
    }

    std::vector<std::string> cli(std::vector<std::string> args) const
    {
        args.insert(args.begin(), {"--catalogue-host", site.host()});
        return args;
    }

    FaultServer site;
    QTemporaryDir settings;
    QStringList opened;
    std::unique_ptr<MainWindow> main;
};

// The save dialog proposes a name that is a plain torrent file on any disk:
// no hidden file, no option, no device, no reordered text, not too long.
// Saved as proposed, the desktop holds that file and nothing else.
TEST_F(HostileTitleTest, ADownloadProposesASafeFileNameAndWritesNothingElse)
{
    std::string cjk;
    for (int i = 0; i < 85; ++i)
        cjk += "星";
    struct Case {
        std::string title;     // as the home page has it (UTF-8)
        std::string proposed;  // the dialog's file name; empty: none
    };
    const std::vector<Case> cases = {
        {".bash_login", "bash_login.torrent"},
        {"..", ""},
        {"-rf", "rf.torrent"},
        {"CON", "_CON.torrent"},
        {cjk, Repeated("星", 82) + ".torrent"},  // 255 bytes at most, cut between characters
        // A right-to-left override would show "exe.jpg": the program's text
        // keeps every character, but a file name leaves such controls out, so
        // the name reads as written.
        {"\u202Egpj.exe", "gpj.exe.torrent"},
    };
    std::vector<std::string> titles;
    for (size_t i = 0; i < cases.size(); ++i) {
        titles.push_back(cases[i].title);
        site.on("/subject/" + FilmId(i) + ".html", FaultServer::Answer(DetailPage(FilmId(i), "种子" + FilmId(i))));
    }
    site.on("/", FaultServer::Answer(HomePage(titles)));
    // The answer names files of its own: neither front end goes by them.
    FaultServer::Behaviour torrent = FaultServer::Answer(TorrentFile(".bash_login"), "application/x-bittorrent");
    torrent.extraHeaders = "Content-Disposition: attachment; filename=\"../.bash_login\"\r\n";
    site.on("/download1.php", torrent);

    MainWindow& window = openMain(static_cast<int>(cases.size()));
    std::vector<std::string> saved;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].proposed);
        DetailWindow* detail = OpenFilmFromHome(window, static_cast<int>(i), "种子" + FilmId(i));
        ASSERT_NE(detail, nullptr);
        ClickRow(TorrentList(detail), 0, kTorrentTitle);

        QString proposed;
        ModalAnswers answers;
        answers.then([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog) {
                ADD_FAILURE() << "no save dialog";
                modal->close();
                return;
            }
            proposed = Control<QLineEdit>(dialog, "fileNameEdit")->text();
            // Saved under the name proposed, as by a user who just presses Save.
            if (proposed.isEmpty())
                dialog->reject();
            else
                static_cast<QDialog*>(dialog)->accept();
        });
        Control<QPushButton>(detail, "超级按钮_下载")->click();
        ASSERT_TRUE(WaitUntil([&] { return answers.done(); }));
        EXPECT_EQ(proposed, QString::fromStdString(cases[i].proposed));
        if (!cases[i].proposed.empty()) {
            saved.push_back(cases[i].proposed);
            const QString path = TestDesktop::onDesktop(cases[i].proposed.c_str());
            EXPECT_TRUE(WaitUntil([&] { return FileBytes(path).toStdString() == TorrentFile(".bash_login"); }));
        }
        EXPECT_EQ(answers.unexpected(), 0);
    }
    std::sort(saved.begin(), saved.end());
    EXPECT_EQ(Tree(TestDesktop::desktop().toStdString()), saved);
    EXPECT_TRUE(opened.isEmpty());

    // velmora-cli writes the file it is told to and nothing else, in the
    // folder it runs in as anywhere.
    QTemporaryDir work;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    const CliResult run = RunCliWith(cli({"torrent", FilmId(0), "h" + FilmId(0), "-o", "mine.torrent"}));
    QDir::setCurrent(before);
    EXPECT_EQ(run.status, kCliFound) << run.err;
    EXPECT_EQ(Tree(work.path().toStdString()), std::vector<std::string>{"mine.torrent"});
    EXPECT_EQ(FileBytes(work.filePath("mine.torrent")).toStdString(), TorrentFile(".bash_login"));
}

// Titles made to freeze a list that lays out their markup, to make it load
// what they name, or to drive a terminal: the list fills and a repaint
// finishes, a title's tooltip reads as the plain title, and velmora-cli
// prints each title as the site wrote it, escaped, on one line.
TEST_F(HostileTitleTest, MarkupAndControlsInTitlesNeitherFreezeTheListNorReachTheTerminal)
{
    // Kept under 4 KB each: a list that laid out markup did so up to that size.
    const std::string tables = Repeated("<table><td colspan=99999>", 100);
    struct Case {
        std::string title;  // as the home page has it (UTF-8)
        std::string reads;  // what the title's tooltip reads
    };
    const std::vector<Case> cases = {
        {tables + "星河拾荒者" + Repeated("</td></table>", 100), "星河拾荒者"},
        {tables + tables.substr(0, 1250) + "星河拾荒者", "星河拾荒者"},  // never closed
        {Repeated("<table><tr><td colspan=99999>星河", 40) + "拾荒者", Repeated("星河 ", 39) + "星河拾荒者"},
        {"<link rel=stylesheet href=\"velmora-no-such-file.css\">雾港来信", "雾港来信"},
        {"<link rel=\"stylesheet\" href=\"/etc/hostname\"><img src=\"/etc/hostname\">雾港来信", "雾港来信"},
        // Colour, the window title, the clipboard (OSC 52), a bell, rubbing out.
        {"雾港\x1b[31m来信\x1b]0;owned\x07\x1b]52;c;cm0gLXJm\x07\x08\x7f尾",
         "雾港 [31m来信 ]0;owned ]52;c;cm0gLXJm 尾"},
    };
    std::vector<std::string> titles;
    for (const Case& c : cases)
        titles.push_back(c.title);
    site.on("/", FaultServer::Answer(HomePage(titles)));

    MainWindow& window = openMain(static_cast<int>(cases.size()));
    ReportList* hot = window.filmList(0);
    QElapsedTimer repaint;
    repaint.start();
    EXPECT_FALSE(hot->viewport()->grab().isNull());
    // Generous: only a list that lays out the markup again comes near it.
    EXPECT_LT(repaint.elapsed(), 10000);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(HoverTip(hot, static_cast<int>(i), kFilmTitle).toStdString(), cases[i].reads) << i;

    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "json" : "tsv");
        const CliResult run = RunCliWith(json ? cli({"--json", "home"}) : cli({"home"}));
        ASSERT_EQ(run.status, kCliFound) << run.err;
        EXPECT_FALSE(HoldsControls(run.out));
        std::vector<std::string> printed;
        if (json) {
            std::istringstream lines(run.out);
            for (std::string line; std::getline(lines, line);)
                printed.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line))
                                      .object()
                                      .value(QStringLiteral("site_title"))
                                      .toString()
                                      .toStdString());
        } else {
            for (const auto& row : TsvRows(run.out))
                printed.push_back(row.at(4));  // site_title
        }
        EXPECT_EQ(printed, titles);
    }
}

// A home page behind a 1 MB line of film links that never close: both front
// ends show every sound film of it, with its rating.
TEST_F(HostileTitleTest, AHostileLineHidesNoSoundFilmOfTheHomePage)
{
    constexpr int kFilms = 200;
    site.on("/", FaultServer::Answer(GenerateHostileHomePage(kFilms)));
    Rows films;
    for (int film = 1; film <= kFilms; ++film)
        films.push_back({HomePageFilmTitle(film), HomePageFilmRating(film)});

    main = std::make_unique<MainWindow>();
    main->show();
    main->created();
    ReportList* fresh = main->filmList(1);
    ASSERT_TRUE(WaitUntil([&] { return fresh->rowCount() == kFilms - 60 || !fresh->emptyText().isEmpty(); }, 30000));
    Rows shown = ListRows(main->filmList(0), {kFilmTitle, kFilmRating});
    const Rows more = ListRows(fresh, {kFilmTitle, kFilmRating});
    shown.insert(shown.end(), more.begin(), more.end());
    EXPECT_EQ(shown, films) << fresh->emptyText().toStdString();

    const CliResult run = RunCliWith(cli({"home"}));
    EXPECT_EQ(run.status, kCliFound) << run.err;
    Rows printed;
    for (const auto& row : TsvRows(run.out))
        printed.push_back({row.at(4), row.at(5)});  // site_title, rating
    EXPECT_EQ(printed, films);
}

// More films than a list holds: the window stops at its limit and says so
// (ListLimitTest); velmora-cli prints every film, whatever the number.
TEST_F(HostileTitleTest, TheCommandLinePrintsEveryFilmOfAPageTooLongForAList)
{
    constexpr int kFilms = 400;
    site.on("/", FaultServer::Answer(GenerateHomePage(kFilms)));
    const CliResult run = RunCliWith(cli({"home"}));
    EXPECT_EQ(run.status, kCliFound) << run.err;
    std::vector<std::string> printed;
    for (const auto& row : TsvRows(run.out))
        printed.push_back(row.at(4));  // site_title
    std::vector<std::string> films;
    for (int film = 1; film <= kFilms; ++film)
        films.push_back(HomePageFilmTitle(film));
    EXPECT_EQ(printed, films);
}

}  // namespace
