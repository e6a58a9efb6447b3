// Film titles made to harm: served by a hostile catalogue to the windows and
// to velmora-cli. Each case checks what the user gets from both: the file a
// download proposes and writes, what a list draws and a tooltip reads, what
// the terminal prints, and every sound row of a page made to hide them.
#include "app/ModalAnswers.h"
#include "app/TorrentDownloadRun.h"
#include "catalogue/ConfigLocation.h"
#include "catalogue/SiteConfig.h"
#include "cli/CliRun.h"
#include "faults/hostile/HostileSite.h"
#include "support/HomePageGenerator.h"
#include "support/TestDesktop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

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
        SetFileOpenerForTests([this](const QString& path) { opened << path; });
        SetSiteHosts({site.host(), site.host(), site.host()});
    }
    void TearDown() override
    {
        if (DetailWindow* detail = DetailWindow::loaded())
            detail->close();
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetFileOpenerForTests({});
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
        // A right-to-left override would show "exe.jpg"; the program's text
        // has no such control, so it arrives as "?" and the name reads as written.
        {"\u202Egpj.exe", "_gpj.exe.torrent"},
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
            ASSERT_NE(dialog, nullptr);
            proposed = Control<QLineEdit>(dialog, "fileNameEdit")->text();
            // Saved under the name proposed, as a user who just presses Save.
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

} // namespace
