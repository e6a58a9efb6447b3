/*
 * Builds the "发送到…" dialog, a combo box whose entry 0 is the system's torrent program and whose
 * later entries follow kKinds, plus address, user and secret fields. The constructor fills the
 * fields from ReadClientChoice and the secret store. kindChanged then turns the fields on or off
 * for the chosen entry. testConnection hands a copy of the settings to the WindowRun worker, which
 * posts its description into outcome_; the run's ended signal moves outcome_ into 标签_结果 and turns
 * the button back on. accept checks the address, writes config.ini and only then stores a typed
 * secret, while done cancels a test still running.
 */
#include "app/windows/ClientSettingsDialog.h"

#include "app/GbkQt.h"
#include "app/runs/WindowRun.h"
#include "app/startup/Velmora.h"
#include "catalogue/RunDirectory.h"
#include "clients/ClientConfig.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Combo entry i + 1 is kKinds[i], so each conversion in this file adds or subtracts 1. A kind
// added here also gets its combo entry from the constructor loop.
constexpr ClientKind kKinds[] = {ClientKind::Transmission, ClientKind::QBittorrent, ClientKind::Aria2};

// The label shows its text literally, so a problem or error message containing markup-like
// characters is not rendered as rich text.
QLabel* PlainLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

}  // namespace

ClientSettingsDialog::ClientSettingsDialog(QWidget* parent) : QDialog(parent), run_(new WindowRun(this))
{
    setObjectName(QStringLiteral("发送到"));
    setWindowTitle(QStringLiteral("发送到…"));
    kind_ = new QComboBox(this);
    kind_->setObjectName(QStringLiteral("组合框_客户端"));
    kind_->addItem(QStringLiteral("系统的BT程序（下载并打开）"));
    for (ClientKind kind : kKinds)
        kind_->addItem(QString::fromLatin1(ClientKindTitle(kind)));
    address_ = new QLineEdit(this);
    address_->setObjectName(QStringLiteral("编辑框_地址"));
    address_->setPlaceholderText(QStringLiteral("http://127.0.0.1:9091"));
    user_ = new QLineEdit(this);
    user_->setObjectName(QStringLiteral("编辑框_用户名"));
    secret_ = new QLineEdit(this);
    secret_->setObjectName(QStringLiteral("编辑框_密码"));
    secret_->setEchoMode(QLineEdit::Password);
    test_ = new QPushButton(QStringLiteral("测试连接"), this);
    test_->setObjectName(QStringLiteral("按钮_测试连接"));
    // Kept from becoming the dialog's default button, so Enter does not start a connection test in
    // place of OK.
    test_->setAutoDefault(false);
    result_ = PlainLabel("标签_结果", this);
    store_ = PlainLabel("标签_密钥库", this);
    store_->setStyleSheet(QStringLiteral("color: #666666;"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("发送到："), kind_);
    form->addRow(QStringLiteral("地址："), address_);
    form->addRow(QStringLiteral("用户名："), user_);
    form->addRow(QStringLiteral("密码或令牌："), secret_);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("按钮_确定"));
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("按钮_取消"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(store_);
    layout->addWidget(test_, 0, Qt::AlignLeft);
    layout->addWidget(result_);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &ClientSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ClientSettingsDialog::reject);
    connect(test_, &QPushButton::clicked, this, &ClientSettingsDialog::testConnection);
    connect(kind_, &QComboBox::currentIndexChanged, this, &ClientSettingsDialog::kindChanged);
    // The worker only sets outcome_ through run.post, and the label gets it here once the run
    // reports its end. If the run ends without that posted step, the label is set to the empty
    // string that testConnection cleared.
    connect(run_, &WindowRun::ended, this, [this] {
        result_->setText(outcome_);
        test_->setEnabled(true);
    });

    const ClientChoice choice = ReadClientChoice(ConfigFilePath());
    ClientSecrets& secrets = Velmora::get().clientSecrets();
    if (choice.client) {
        // The index is 1 plus the stored kind's position in kKinds: Aria2 at position 2 gives
        // index 3.
        kind_->setCurrentIndex(1 +
                               static_cast<int>(std::find(std::begin(kKinds), std::end(kKinds), choice.client->kind) -
                                                std::begin(kKinds)));
        address_->setText(QString::fromStdString(choice.client->address));
        user_->setText(QString::fromStdString(choice.client->user));
        // Only a secret found for this account changes the placeholder, and the field itself stays
        // empty, so OK without typing keeps the stored secret.
        if (secrets.read(ClientSecretAccount(*choice.client)))
            secret_->setPlaceholderText(QStringLiteral("（已保存）"));
    } else {
        // Learns whether a secret service answers, for the note below.
        secrets.read(ClientSecretAccount({}));
    }
    // A problem reported while reading config.ini is shown at once, whether or not a client was
    // read.
    if (!choice.problem.isEmpty())
        result_->setText(choice.problem);
    store_->setText(secrets.storeWorks()
                        ? QStringLiteral("密码保存在桌面的密钥库里，不写入 config.ini。")
                        : QStringLiteral("没有可用的密钥库：密码只保存在内存里，程序退出后需要重新输入。"));
    // Called by hand because setCurrentIndex emits no change signal when the index is already
    // current (entry 0 on a fresh dialog), so the enabled states would otherwise stay unset.
    kindChanged();
}

ClientSettingsDialog::~ClientSettingsDialog() = default;

bool ClientSettingsDialog::testRunning() const
{
    return run_->running();
}

void ClientSettingsDialog::kindChanged()
{
    const int index = kind_->currentIndex();
    const bool client = index > 0;
    address_->setEnabled(client);
    // With index 0 the && stops before kKinds[index - 1], which would read kKinds[-1]. Aria2 gets
    // no user name, only the address and secret.
    user_->setEnabled(client && kKinds[index - 1] != ClientKind::Aria2);
    secret_->setEnabled(client);
    // Stays off while a test runs, even when the kind changes mid-run; the ended handler turns it
    // back on.
    test_->setEnabled(client && !run_->running());
}

void ClientSettingsDialog::testConnection()
{
    const int index = kind_->currentIndex();
    if (index <= 0)
        return;
    // Built from the fields now and captured by value in the worker lambda, so edits during the
    // test do not affect it. The address is trimmed as in accept, while user and secret are taken
    // as typed.
    ClientSettings client{kKinds[index - 1], address_->text().trimmed().toStdString(), user_->text().toStdString(),
                          secret_->text().toStdString()};
    // An empty field tests with the secret stored for this account, or with an empty one when none
    // is stored.
    if (client.secret.empty())
        client.secret = Velmora::get().clientSecrets().read(ClientSecretAccount(client)).value_or("");
    result_->setText(QStringLiteral("正在连接…"));
    test_->setEnabled(false);
    outcome_.clear();
    // CheckClient and the description run on the worker, and only the finished text is posted back
    // to write outcome_ on the window thread.
    run_->start([this, client](const RunContext& run) {
        const ClientOutcome outcome = CheckClient(client);
        run.post([this, words = ToQString(DescribeClientOutcome(client.kind, outcome))] { outcome_ = words; });
    });
}

void ClientSettingsDialog::accept()
{
    const int index = kind_->currentIndex();
    std::optional<ClientSettings> client;
    // Index 0 leaves client empty, which WriteClientChoice gets as the system's program. For Aria2
    // a typed user name is dropped, and the secret stays blank here because it never goes to
    // config.ini.
    if (index > 0) {
        client = ClientSettings{kKinds[index - 1],
                                address_->text().trimmed().toStdString(),
                                kKinds[index - 1] == ClientKind::Aria2 ? std::string() : user_->text().toStdString(),
                                {}};
        // Checked before anything is written, so a bad address leaves config.ini and the secret
        // store untouched and the dialog open.
        if (!ClientAddressUsable(client->address)) {
            result_->setText(QStringLiteral("地址应为 http://主机:端口 或 https://主机:端口"));
            return;
        }
    }
    QString error;
    // On a failed write the secret is not stored either, and the dialog stays open with the
    // reason.
    if (!WriteClientChoice(ConfigFilePath(), client, error)) {
        result_->setText(QStringLiteral("设置未保存：") + error);
        return;
    }
    // An empty field keeps whatever secret is stored, and with entry 0 nothing goes to the store.
    if (client && !secret_->text().isEmpty())
        Velmora::get().clientSecrets().write(ClientSecretAccount(*client), secret_->text().toStdString());
    QDialog::accept();
}

void ClientSettingsDialog::done(int result)
{
    // OK, Cancel, Escape and closing the window all end in done, so a test still under way is
    // cancelled before the dialog goes away.
    run_->cancel();
    QDialog::done(result);
}
