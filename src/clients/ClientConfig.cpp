/*
 * Reads and writes the torrent client chosen in an ini file's [client] section, as kind, url and
 * user; the secret is neither read nor written here.
 */
#include "clients/ClientConfig.h"

#include "catalogue/IniFile.h"

ClientChoice ReadClientChoice(const QString& path)
{
    ClientChoice choice;
    const IniContent ini = ReadIniFile(path);
    // An unreadable file becomes a problem carrying the ini reader's own error text.
    if (!ini.error.isEmpty()) {
        choice.problem = ini.error;
        return choice;
    }
    const QString kind = ini.values.value(QStringLiteral("client/kind")).toString().trimmed();
    // An empty or missing kind chooses none, whatever url and user contain.
    if (kind.isEmpty())
        return choice;
    const std::optional<ClientKind> parsed = ParseClientKind(kind.toStdString());
    const QString url = ini.values.value(QStringLiteral("client/url")).toString().trimmed();
    // The kind is checked before the url. Both are trimmed, while the user name is taken as
    // written.
    if (!parsed) {
        choice.problem = QStringLiteral("%1 的 [client] kind 应为 transmission、qbittorrent 或 aria2").arg(path);
        return choice;
    }
    if (url.isEmpty()) {
        choice.problem = QStringLiteral("%1 的 [client] 缺少 url").arg(path);
        return choice;
    }
    choice.client = ClientSettings{
        *parsed, url.toStdString(), ini.values.value(QStringLiteral("client/user")).toString().toStdString(), {}};
    return choice;
}

bool WriteClientChoice(const QString& path, const std::optional<ClientSettings>& client, QString& error)
{
    const QString section = QStringLiteral("client");
    // The && chain stops at the first key that fails. That write fills error, and the keys before
    // it stay written. With no client, all three keys are written empty.
    return WriteIniValue(path, section, QStringLiteral("kind"),
                         client ? QString::fromLatin1(ClientKindName(client->kind)) : QString(), error) &&
           WriteIniValue(path, section, QStringLiteral("url"),
                         client ? QString::fromStdString(client->address) : QString(), error) &&
           WriteIniValue(path, section, QStringLiteral("user"),
                         client ? QString::fromStdString(client->user) : QString(), error);
}
