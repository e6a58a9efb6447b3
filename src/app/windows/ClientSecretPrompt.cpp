/*
 * Reads the chosen client from config.ini and looks up its secret in the application's
 * ClientSecrets under the account ClientSecretAccount names. When no secret is kept, a modal
 * password prompt asks for it and the answer is written back to the store. ChosenClient is the
 * same lookup without the secret.
 */
#include "app/windows/ClientSecretPrompt.h"

#include "app/startup/Velmora.h"
#include "catalogue/RunDirectory.h"
#include "clients/ClientConfig.h"

#include <QInputDialog>
#include <QLineEdit>

std::optional<ClientSettings> ChosenClient()
{
    return ReadClientChoice(ConfigFilePath()).client;
}

std::optional<ClientSettings> ChosenClientWithSecret(QWidget* parent)
{
    std::optional<ClientSettings> client = ChosenClient();
    if (!client)
        return std::nullopt;
    ClientSecrets& secrets = Velmora::get().clientSecrets();
    const std::string account = ClientSecretAccount(*client);
    // A kept secret is used without asking, whatever its text.
    if (const std::optional<std::string> kept = secrets.read(account)) {
        client->secret = *kept;
        return client;
    }
    QInputDialog prompt(parent);
    prompt.setObjectName(QStringLiteral("输入密码"));
    prompt.setWindowTitle(QStringLiteral("发送到 ") + QString::fromLatin1(ClientKindTitle(client->kind)));
    prompt.setLabelText(client->kind == ClientKind::Aria2 ? QStringLiteral("aria2 的 RPC 令牌：")
                                                          : QStringLiteral("%1 的密码（用户 %2）：")
                                                                .arg(QString::fromLatin1(ClientKindTitle(client->kind)),
                                                                     QString::fromStdString(client->user)));
    prompt.setTextEchoMode(QLineEdit::Password);
    // A cancelled prompt returns none and writes nothing to the store.
    if (prompt.exec() != QDialog::Accepted)
        return std::nullopt;
    client->secret = prompt.textValue().toStdString();
    // Whatever was typed, an empty answer included, is stored under the account.
    secrets.write(account, client->secret);
    return client;
}
