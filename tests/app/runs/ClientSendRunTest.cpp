// "发送到客户端", "发送磁力链接到客户端", "下载后发送" and the "发送到…" dialog,
// against the demo site and real torrent client daemons on loopback ports.
#include "app/runs/ClientSendRun.h"
#include "app/GbkQt.h"
#include "app/lists/ReportList.h"
#include "app/runs/FilmDetailRun.h"
#include "app/startup/Velmora.h"
#include "app/windows/ClientSettingsDialog.h"
#include "app/windows/DetailWindow.h"
#include "app/windows/NoticeWindow.h"
#include "catalogue/IniFile.h"
#include "catalogue/RunDirectory.h"
#include "catalogue/SiteConfig.h"
#include "clients/ClientConfig.h"
#include "demo/DemoSite.h"
#include "demo/DemoTorrent.h"
#include "support/ClientDaemons.h"
#include "support/GuiWait.h"
#include "support/ModalAnswers.h"
#include "support/TestDesktop.h"
#include "support/WorkerWait.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Builds the demo entry's torrent bytes and reads the info hash from them. If no item can be read,
// the hash of a default-constructed ClientItem is returned instead.
std::string HashOf(const DemoTorrentEntry& entry)
{
    return ClientItemOfTorrent(BuildDemoTorrent(entry)).value_or(ClientItem{}).infoHash;
}

// Polls the daemon's info-hash list until the hash appears or 5000 ms pass. A torrent the daemon
// lists only after the send's notice has shown still counts.
bool Holds(const ClientDaemon& daemon, const std::string& hash)
{
    return WaitUntil(
        [&] {
            const std::vector<std::string> hashes = daemon.infoHashes();
            return std::find(hashes.begin(), hashes.end(), hash) != hashes.end();
        },
        5000);
}

// The not-modal notice on screen, closed once read; none: empty texts.
NoticeSeen TakeShownNotice()
{
    // Each visible notice found is closed, and the last one found is what gets returned. Closing
    // it means a later call does not report the same notice again.
    NoticeSeen seen;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* notice = qobject_cast<NoticeWindow*>(widget); notice && notice->isVisible()) {
            seen = {notice->text(), notice->reason(), notice->isModal()};
            notice->close();
        }
    return seen;
}

// Each test gets a fresh demo site, a temporary run directory for config.ini, client secrets held
// in memory, and a DetailWindow. The window's torrent list is filled directly, so row N is always
// DemoTorrents().at(N).
class ClientSendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(demo.start());
        SetSiteHosts({demo.host(), demo.host(), demo.host()});
        // The check comes before SetRunDirectory, so no test runs against a directory that could
        // not be made.
        ASSERT_TRUE(runDir.isValid());
        SetRunDirectory(runDir.path());
        // Secrets in memory only: the tests never touch a desktop's store.
        Velmora::get().clientSecrets() = ClientSecrets(0, false);
        window = new DetailWindow;  // without its creation steps: nothing refills the list
        window->show();
        // Rows are appended in DemoTorrents() order. The tests rely on this when they select row N
        // and compare it with DemoTorrents().at(N).
        for (const DemoTorrentEntry& entry : DemoTorrents()) {
            ReportList* list = window->torrentList();
            const int row = list->appendRow();
            list->setCell(row, kTorrentTitle, entry.fileName);
            list->setCell(row, kTorrentId, entry.filmId);
            list->setCell(row, kTorrentUhash, entry.uhash);
        }
    }
    void TearDown() override
    {
        // Background runs are awaited before the window is deleted, so none is still running when
        // its window goes.
        EXPECT_TRUE(WaitForWorkers());
        // window is a QPointer. If the window was already destroyed, data() is null and the delete
        // does nothing.
        delete window.data();
        // Clears the run directory before QTemporaryDir removes the folder on destruction.
        SetRunDirectory({});
    }

    // config.ini chooses the daemon; its secret is kept for the run.
    void choose(const ClientDaemon& daemon, ClientKind kind, const std::string& secret)
    {
        // Aria2 gets an empty user; the other kinds get the daemon's user. The last member stays
        // default-constructed.
        const ClientSettings client{kind, daemon.address(), kind == ClientKind::Aria2 ? "" : daemon.user(), {}};
        QString error;
        // config.ini is written first. The secret is then stored under the account built from
        // these same settings, which is the account a send with them looks up.
        ASSERT_TRUE(WriteClientChoice(runDir.filePath("config.ini"), client, error)) << error.toStdString();
        Velmora::get().clientSecrets().write(ClientSecretAccount(client), secret);
    }
    void select(int row) { window->torrentList()->selectRow(row); }
    void waitForSend()
    {
        // Uses WaitUntil's default timeout. A send that has already ended counts as done.
        EXPECT_TRUE(WaitUntil([this] { return !window->clientSendRunning(); }));
    }
    void chooseFromMenu(const char* action)
    {
        // The action is found by object name, so the string must match the name the window gives
        // its menu action. A missing action fails the test before trigger().
        QAction* item = window->torrentMenu()->findChild<QAction*>(QString::fromUtf8(action));
        ASSERT_NE(item, nullptr);
        item->trigger();
        waitForSend();
    }

    DemoSite demo;
    QTemporaryDir runDir;
    QPointer<DetailWindow> window;
};

}  // namespace

TEST_F(ClientSendTest, TorrentAndMagnetReachEachClientFromTheWindow)
{
    // Each pair maps a daemon to the client kind written to config.ini. One window is reused, and
    // config.ini is rewritten for each client.
    const std::pair<DaemonKind, ClientKind> kinds[] = {{DaemonKind::Transmission, ClientKind::Transmission},
                                                       {DaemonKind::QBittorrent, ClientKind::QBittorrent},
                                                       {DaemonKind::Aria2, ClientKind::Aria2}};
    for (const auto& [daemonKind, kind] : kinds) {
        SCOPED_TRACE(ClientKindName(kind));
        const ClientDaemon& daemon = SharedClientDaemon(daemonKind);
        // Inside the loop, an ASSERT failure ends the whole test, not just this client.
        ASSERT_EQ(daemon.error(), "");
        choose(daemon, kind, daemon.secret());

        // Row 0 goes as a torrent, first by button and then by menu to hit the duplicate case. Row
        // 1 goes as a magnet link.
        select(0);
        QTest::mouseClick(window->sendButton(), Qt::LeftButton);
        waitForSend();
        NoticeSeen sent = TakeShownNotice();
        EXPECT_EQ(sent.text, QStringLiteral("已交给BT客户端"));
        // The success notice is not modal. That is why TakeShownNotice reads it, rather than a
        // ModalAnswers queue.
        EXPECT_FALSE(sent.modal);
        EXPECT_TRUE(sent.reason.startsWith(QStringLiteral("已发送到 "))) << sent.reason.toStdString();
        EXPECT_TRUE(Holds(daemon, HashOf(DemoTorrents().at(0))));

        // The same torrent again: said so, not a failure.
        chooseFromMenu("发送到客户端");
        EXPECT_TRUE(TakeShownNotice().reason.contains(QStringLiteral("已有这个种子")));

        select(1);
        chooseFromMenu("发送磁力链接到客户端");
        EXPECT_EQ(TakeShownNotice().text, QStringLiteral("已交给BT客户端"));
        // The hash taken from entry 1's torrent bytes must match what the client lists after
        // receiving the magnet link.
        EXPECT_TRUE(Holds(daemon, HashOf(DemoTorrents().at(1))));
    }
}

TEST_F(ClientSendTest, EachFailureIsANoticeNamingIt)
{
    const ClientDaemon& daemon = SharedClientDaemon(DaemonKind::Transmission);
    ASSERT_EQ(daemon.error(), "");
    select(2);

    // The address and user are right but the secret is not, so the expected notice names a login
    // failure.
    choose(daemon, ClientKind::Transmission, "wrong");
    NoticeSeen refused;
    ModalAnswers answers;
    // Failure notices are modal, so each one is caught by a queued answer rather than by
    // TakeShownNotice.
    answers.then(AnswerNotice(&refused));
    QTest::mouseClick(window->sendButton(), Qt::LeftButton);
    waitForSend();
    EXPECT_TRUE(WaitUntil([&] { return answers.done(); }));
    EXPECT_EQ(refused.text, QStringLiteral("发送到BT客户端失败"));
    EXPECT_TRUE(refused.reason.contains(QStringLiteral("用户名或密码错误"))) << refused.reason.toStdString();

    // This private Aria2 daemon exists only to produce a valid configuration. It is stopped once
    // chosen, so its address refuses connections.
    ClientDaemon stopped(DaemonKind::Aria2);
    ASSERT_EQ(stopped.error(), "");
    choose(stopped, ClientKind::Aria2, stopped.secret());
    stopped.stop();
    NoticeSeen notRunning;
    // The same queue is reused; then() appends the next expected modal.
    answers.then(AnswerNotice(&notRunning));
    chooseFromMenu("发送到客户端");
    EXPECT_TRUE(WaitUntil([&] { return answers.done(); }));
    EXPECT_EQ(notRunning.text, QStringLiteral("发送到BT客户端失败"));
    EXPECT_TRUE(notRunning.reason.contains(QStringLiteral("连接被拒绝"))) << notRunning.reason.toStdString();
    // No modal appeared beyond the two that were queued.
    EXPECT_EQ(answers.unexpected(), 0);

    // Row 2 was sent only with the wrong password, so the Transmission daemon must not hold its
    // hash.
    const std::vector<std::string> hashes = daemon.infoHashes();
    EXPECT_EQ(std::count(hashes.begin(), hashes.end(), HashOf(DemoTorrents().at(2))), 0);
}

TEST_F(ClientSendTest, TheDialogTestsAndKeepsTheChoiceWithoutThePassword)
{
    const ClientDaemon& daemon = SharedClientDaemon(DaemonKind::Transmission);
    ASSERT_EQ(daemon.error(), "");
    // With no client configured, the button still offers download-and-open.
    window->showSendChoice();
    EXPECT_EQ(window->downloadAndOpen()->text(), QStringLiteral("下载并打开"));

    // The dialog is never exec'd. accept() and result() are called directly, and result() shows
    // whether accept() let it close.
    ClientSettingsDialog dialog(window);
    EXPECT_TRUE(dialog.storeLabel()->text().contains(QStringLiteral("内存")));
    dialog.kindBox()->setCurrentIndex(1);  // Transmission
    dialog.addressEdit()->setText(QString::fromStdString(daemon.address()));
    dialog.userEdit()->setText(QString::fromStdString(daemon.user()));
    dialog.secretEdit()->setText(QStringLiteral("wrong"));
    dialog.testButton()->click();
    // The connection test runs in the background. testRunning() must turn false before the result
    // label is read.
    ASSERT_TRUE(WaitUntil([&] { return !dialog.testRunning(); }));
    EXPECT_TRUE(dialog.resultLabel()->text().contains(QStringLiteral("用户名或密码错误")));

    dialog.secretEdit()->setText(QString::fromStdString(daemon.secret()));
    dialog.testButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return !dialog.testRunning(); }));
    EXPECT_TRUE(dialog.resultLabel()->text().startsWith(QStringLiteral("已连接到 Transmission")))
        << dialog.resultLabel()->text().toStdString();

    // A bad address keeps the dialog open and writes nothing.
    dialog.addressEdit()->setText(QStringLiteral("127.0.0.1:9091"));
    dialog.accept();
    // Rejected means accept() refused to finish with this address.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(QFile::exists(runDir.filePath("config.ini")));

    dialog.addressEdit()->setText(QString::fromStdString(daemon.address()));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The file holds the client kind but never the secret. The secret is read back from
    // clientSecrets under the account made from kind, address and user.
    const QByteArray config = FileBytes(runDir.filePath("config.ini"));
    EXPECT_TRUE(config.contains("kind=transmission")) << config.toStdString();
    EXPECT_FALSE(config.contains(QByteArray::fromStdString(daemon.secret())));
    const ClientSettings chosen{ClientKind::Transmission, daemon.address(), daemon.user(), {}};
    EXPECT_EQ(Velmora::get().clientSecrets().read(ClientSecretAccount(chosen)).value_or(""), daemon.secret());

    // Once a client is configured, the same button offers download-then-send instead.
    window->showSendChoice();
    EXPECT_EQ(window->downloadAndOpen()->text(), QStringLiteral("下载后发送"));
}

TEST_F(ClientSendTest, DownloadThenSendSavesTheTorrentAndSendsItOnce)
{
    // The saved file lands on the test desktop, which starts empty.
    TestDesktop::SetUpHome();
    TestDesktop::EmptyDesktop();
    const ClientDaemon& daemon = SharedClientDaemon(DaemonKind::Transmission);
    ASSERT_EQ(daemon.error(), "");
    choose(daemon, ClientKind::Transmission, daemon.secret());
    QString error;
    // The setting "下载后发送" ticked, as the check box writes it.
    ASSERT_TRUE(WriteIniValue(runDir.filePath("config.ini"), "xiazaidakai", "xiazaidakai", "1", error));
    QStringList opened;
    // The opener only records paths, so any open attempt shows up in opened. It is reset at the
    // end of the test.
    Velmora::get().setFileOpenerForTests([&](const QString& path) { opened << path; });

    select(3);
    DialogOffer offer;
    ModalAnswers answers;
    const QString file = TestDesktop::onDesktop("sent.torrent");
    // The save dialog is answered with a path on the test desktop.
    answers.then(AnswerFileDialog(&offer, file));
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("超级按钮_下载")), Qt::LeftButton);
    // Waits for both the download and the send that follows it.
    EXPECT_TRUE(WaitUntil([this] { return !window->torrentDownloadRunning() && !window->clientSendRunning(); }));
    EXPECT_TRUE(WaitForWorkers());

    // The saved file must hold exactly the demo torrent's bytes.
    EXPECT_TRUE(FileBytes(file).toStdString() == BuildDemoTorrent(DemoTorrents().at(3)));
    EXPECT_TRUE(Holds(daemon, HashOf(DemoTorrents().at(3))));
    EXPECT_EQ(TakeShownNotice().text, QStringLiteral("已交给BT客户端"));
    EXPECT_TRUE(opened.isEmpty());  // sent instead of opened
    EXPECT_EQ(answers.unexpected(), 0);
    Velmora::get().setFileOpenerForTests({});
    TestDesktop::TearDownHome();
}

TEST_F(ClientSendTest, ATorrentSavedWhileASendRunsIsSentAfterIt)
{
    const ClientDaemon& daemon = SharedClientDaemon(DaemonKind::QBittorrent);
    ASSERT_EQ(daemon.error(), "");
    choose(daemon, ClientKind::QBittorrent, daemon.secret());

    select(5);
    QTest::mouseClick(window->sendButton(), Qt::LeftButton);
    // Checked straight after the click, with no events pumped, so the first send is certain to
    // still be running when the second torrent is handed over.
    ASSERT_TRUE(window->clientSendRunning());
    // Saved by "下载后发送" while the first send still runs.
    window->sendSavedTorrent(BuildDemoTorrent(DemoTorrents().at(6)));
    EXPECT_TRUE(WaitUntil([this] { return !window->clientSendRunning(); }));
    EXPECT_TRUE(WaitForWorkers());

    EXPECT_TRUE(Holds(daemon, HashOf(DemoTorrents().at(5))));
    EXPECT_TRUE(Holds(daemon, HashOf(DemoTorrents().at(6))));
}

TEST_F(ClientSendTest, WithoutAClientTheDialogOpensAndThePasswordIsAskedOnce)
{
    const ClientDaemon& daemon = SharedClientDaemon(DaemonKind::Transmission);
    ASSERT_EQ(daemon.error(), "");
    select(4);

    {
        // Cancelled: nothing is chosen, asked or sent.
        ModalAnswers cancelled;
        // Closing the first modal, the settings dialog, cancels the choice.
        cancelled.then([](QWidget* modal) { modal->close(); });
        QTest::mouseClick(window->sendButton(), Qt::LeftButton);
        // Checked with no wait: a modal opened inside the click handler has to close before
        // mouseClick returns.
        EXPECT_TRUE(cancelled.done());
        EXPECT_EQ(cancelled.unexpected(), 0);
        EXPECT_FALSE(window->clientSendRunning());
        EXPECT_FALSE(QFile::exists(runDir.filePath("config.ini")));
    }

    QString prompt;
    ModalAnswers answers;
    // Two modals are expected in order. First comes the settings dialog, filled without a secret.
    // Then comes the password prompt, recognised by its object name.
    answers
        .then([&](QWidget* modal) {
            auto* dialog = qobject_cast<ClientSettingsDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->kindBox()->setCurrentIndex(1);
            dialog->addressEdit()->setText(QString::fromStdString(daemon.address()));
            dialog->userEdit()->setText(QString::fromStdString(daemon.user()));
            dialog->accept();
        })
        .then([&](QWidget* modal) {
            ASSERT_EQ(modal->objectName(), QStringLiteral("输入密码"));
            // The prompt's first QLabel and first QLineEdit are taken as its text and its input.
            prompt = modal->findChild<QLabel*>()->text();
            modal->findChild<QLineEdit*>()->setText(QString::fromStdString(daemon.secret()));
            qobject_cast<QDialog*>(modal)->accept();
        });
    QTest::mouseClick(window->sendButton(), Qt::LeftButton);
    waitForSend();
    EXPECT_TRUE(answers.done());
    EXPECT_EQ(answers.unexpected(), 0);
    EXPECT_TRUE(prompt.contains(QStringLiteral("Transmission 的密码"))) << prompt.toStdString();
    EXPECT_EQ(TakeShownNotice().text, QStringLiteral("已交给BT客户端"));
    EXPECT_TRUE(Holds(daemon, HashOf(DemoTorrents().at(4))));
    // After the dialog saves a client, the button offers download-then-send.
    EXPECT_EQ(window->downloadAndOpen()->text(), QStringLiteral("下载后发送"));

    // Kept for the run: the next send asks nothing.
    ModalAnswers none;
    chooseFromMenu("发送磁力链接到客户端");
    EXPECT_EQ(none.unexpected(), 0);
    // Row 4 was already sent as a torrent. Its magnet link names the same torrent, so the reason
    // reports the duplicate.
    EXPECT_TRUE(TakeShownNotice().reason.contains(QStringLiteral("已有这个种子")));
}
