// The unpack window as a user meets it: an archive's subtitles listed with
// their language and size, the hostile ones refused with their reason, the
// checked ones unpacked beside the archive or named after a video, in UTF-8
// unless the toggle is off, and an existing file replaced only on a yes.
#include "app/windows/UnpackWindow.h"
#include "app/startup/Velmora.h"
#include "app/windows/MainWindow.h"
#include "app/windows/SubtitleWindow.h"
#include "catalogue/ConfigLocation.h"
#include "support/ArchiveFixtures.h"
#include "support/GuiWait.h"
#include "support/ModalAnswers.h"
#include "support/TestDesktop.h"
#include "support/WorkerWait.h"
#include "text/Encodings.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

const std::string kSrt = "1\r\n00:00:01,000 --> 00:00:02,000\r\nHello\r\n";

std::string GbkSubtitle()
{
    return Utf8ToGbk("1\r\n00:00:01,000 --> 00:00:02,000\r\n我们今天晚上去哪里吃饭？你还记得那个下雨的夏天吗？"
                     "这件事情我从来没有告诉过别人。他们说火车明天早上才会到达。\r\n");
}

QString Q(const std::string& path)
{
    return QString::fromStdString(path);
}

// An unpack window on `archive`, its listing read.
QPointer<UnpackWindow> OpenListed(const std::string& archive)
{
    QPointer<UnpackWindow> window = OpenUnpackWindow(Q(archive));
    EXPECT_TRUE(WaitUntil([&] { return window && !window->busy() && window->besideButton()->isEnabled(); }));
    return window;
}

bool Unpacked(const QPointer<UnpackWindow>& window)
{
    return WaitUntil([&] { return window && !window->busy() && window->resultText() != QStringLiteral("正在解压…"); });
}

class UnpackWindowTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<UnpackWindow*>(widget))
                widget->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(WaitForWorkers());
    }
    ScratchFolder folder;
};

}  // namespace

TEST_F(UnpackWindowTest, ListsTheSubtitlesAndUnpacksTheCheckedOnesBesideTheArchive)
{
    const std::string archive = folder / "subs.tar";
    WriteArchive(archive, "pax",
                 {{"Film.chs.srt", GbkSubtitle()},
                  {"Film.eng.srt", kSrt},
                  {"../evil.srt", kSrt},
                  {"link.cht.srt", "", FixtureEntry::Kind::Symlink, "/etc/passwd"},
                  {"readme.txt", "not a subtitle"}});
    const QPointer<UnpackWindow> window = OpenListed(archive);
    ASSERT_TRUE(window);
    QTreeWidget* list = window->list();
    ASSERT_EQ(list->topLevelItemCount(), 4);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Film.chs.srt"));
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("简体"));
    EXPECT_FALSE(list->topLevelItem(0)->text(2).isEmpty());
    EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("英文"));
    // The refused ones say why and cannot be checked.
    for (int row : {2, 3}) {
        EXPECT_EQ(list->topLevelItem(row)->checkState(0), Qt::Unchecked);
        EXPECT_FALSE(list->topLevelItem(row)->flags() & Qt::ItemIsUserCheckable);
    }
    EXPECT_EQ(list->topLevelItem(2)->text(3), QStringLiteral("路径通向文件夹之外，不解压"));
    EXPECT_EQ(list->topLevelItem(3)->text(3), QStringLiteral("是链接，不解压"));

    // The English one unchecked: only the Chinese one is written, as UTF-8.
    list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    window->besideButton()->click();
    ASSERT_TRUE(Unpacked(window));
    EXPECT_EQ(ReadBytes(folder / "Film.chs.srt"), GbkToUtf8(GbkSubtitle()));
    EXPECT_TRUE(window->resultText().contains(QStringLiteral("Film.chs.srt（由 GB18030 转为 UTF-8）")))
        << window->resultText().toStdString();
    EXPECT_EQ(folder.contents(), (std::vector<std::string>{"Film.chs.srt", "subs.tar"}));
}

TEST_F(UnpackWindowTest, NamedAfterTheVideoAndReplacedOnlyOnYes)
{
    const std::string archive = folder / "subs.zip";
    WriteArchive(archive, "zip", {{"x/any.chs.srt", GbkSubtitle()}});
    const std::string video = folder / "Film.2019.1080p.mkv";
    WriteBytes(video, "video");
    const std::string named = folder / "Film.2019.1080p.chs.srt";
    WriteBytes(named, "mine");
    const QPointer<UnpackWindow> window = OpenListed(archive);
    ASSERT_TRUE(window);
    window->convertBox()->setChecked(false);

    // No: the file stays as it was, and the window says so.
    {
        ModalAnswers no;
        no.then(AnswerFileDialog(nullptr, Q(video))).then([](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->button(QMessageBox::No))
                box->button(QMessageBox::No)->click();
            else
                modal->close();
        });
        window->videoButton()->click();
        ASSERT_TRUE(Unpacked(window));
        EXPECT_EQ(no.answered(), 2);
        EXPECT_EQ(ReadBytes(named), "mine");
        EXPECT_TRUE(window->resultText().contains(QStringLiteral("已存在，未替换")))
            << window->resultText().toStdString();
    }

    // Yes: replaced, with the subtitle's own bytes as the toggle is off.
    ModalAnswers yes;
    yes.then(AnswerFileDialog(nullptr, Q(video))).then(ConfirmReplace());
    window->videoButton()->click();
    ASSERT_TRUE(Unpacked(window));
    EXPECT_EQ(yes.unexpected(), 0);
    EXPECT_EQ(ReadBytes(named), GbkSubtitle());
    EXPECT_EQ(folder.contents(),
              (std::vector<std::string>{"Film.2019.1080p.chs.srt", "Film.2019.1080p.mkv", "subs.zip"}));
}

TEST_F(UnpackWindowTest, ABombOrABrokenArchiveSaysWhyAndWritesNothing)
{
    const std::string bomb = folder / "bomb.zip";
    WriteArchive(bomb, "zip", {{"bomb.srt", std::string(10 << 20, '\0')}});
    QPointer<UnpackWindow> window = OpenListed(bomb);
    ASSERT_TRUE(window);
    window->besideButton()->click();
    ASSERT_TRUE(Unpacked(window));
    EXPECT_TRUE(window->resultText().contains(QStringLiteral("压缩炸弹"))) << window->resultText().toStdString();
    EXPECT_EQ(folder.contents(), std::vector<std::string>{"bomb.zip"});

    const std::string page = folder / "page.rar";
    WriteBytes(page, "<html>not an archive</html>");
    window = OpenUnpackWindow(Q(page));
    ASSERT_TRUE(WaitUntil([&] { return window && !window->busy(); }));
    EXPECT_EQ(window->list()->topLevelItemCount(), 0);
    EXPECT_FALSE(window->besideButton()->isEnabled());
    EXPECT_EQ(window->resultText(), QStringLiteral("这不是能读取的压缩包（RAR、ZIP、7z、tar）"));
}

TEST_F(UnpackWindowTest, ClosingTheWindowMidUnpackStopsItAndWritesNothing)
{
    // Long enough that the unpacking is still reading when the window closes.
    std::string big;
    while (big.size() < (40u << 20))
        big += kSrt;
    const std::string archive = folder / "big.tar";
    WriteArchive(archive, "pax", {{"Film.eng.srt", big}});
    QPointer<UnpackWindow> window = OpenListed(archive);
    ASSERT_TRUE(window);
    window->besideButton()->click();
    ASSERT_TRUE(window->busy());
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    EXPECT_TRUE(WaitForWorkers());
    // Neither the subtitle nor a half-written file of it is left.
    EXPECT_EQ(folder.contents(), std::vector<std::string>{"big.tar"});
}

TEST_F(UnpackWindowTest, AnyArchiveCanBePickedFromTheSubtitleWindow)
{
    QTemporaryDir config;
    SetConfigFileOption(config.filePath(QStringLiteral("config.ini")));
    const std::string archive = folder / "picked.7z";
    WriteArchive(archive, "7zip", {{"Film.cht.ass", "[Script Info]\r\n"}});
    auto* subtitles = new SubtitleWindow();
    subtitles->show();
    ModalAnswers answers;
    answers.then(AnswerFileDialog(nullptr, Q(archive)));
    subtitles->unpackButton()->click();
    UnpackWindow* opened = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<UnpackWindow*>(widget); window && window->list()->topLevelItemCount() == 1)
                opened = window;
        return opened != nullptr;
    }));
    EXPECT_EQ(opened->list()->topLevelItem(0)->text(1), QStringLiteral("繁体"));
    subtitles->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetConfigFileOption({});
}
