/*
 * Reads and writes two settings in the config file through IniFile: the download-and-open flag and
 * the folder of the last save dialog. Nothing is cached, so each read parses the whole file again
 * and each write changes only its one key's line. Reads look values up as "section/key"; writes
 * pass the section and key apart.
 */
#include "app/startup/SettingsFile.h"

#include "catalogue/IniFile.h"
#include "catalogue/RunDirectory.h"

#include <QUrl>

namespace {
QString Section()
{
    return QStringLiteral("xiazaidakai");
}
QString Key()
{
    return QStringLiteral("xiazaidakai");
}
QString FolderKey()
{
    return QStringLiteral("baocun/mulu");
}
}  // namespace

QString ReadDownloadAndOpen()
{
    // The values map is keyed "section/key", so a missing file, section or key gives an invalid
    // value, which toString turns into an empty string.
    return ReadIniFile(ConfigFilePath()).values.value(Section() + QLatin1Char('/') + Key()).toString();
}

bool DownloadAndOpenIsOn()
{
    return ReadDownloadAndOpen() == QStringLiteral("1");
}

bool WriteDownloadAndOpen(bool on, QString& error)
{
    return WriteIniValue(ConfigFilePath(), Section(), Key(), on ? QStringLiteral("1") : QStringLiteral("0"), error);
}

QString ReadLastSaveFolder()
{
    // FolderKey is already the joined form of the section and key that WriteLastSaveFolder writes.
    const QString stored = ReadIniFile(ConfigFilePath()).values.value(FolderKey()).toString();
    // toLatin1 loses nothing because the stored value holds only ASCII; the escapes are decoded as
    // UTF-8. For example, "C%3A/Films%20new" reads back as "C:/Films new".
    return QUrl::fromPercentEncoding(stored.toLatin1());
}

bool WriteLastSaveFolder(const QString& folder)
{
    // Only unreserved characters and "/" stay: the INI reader takes the value
    // back as it is, commas, quotes and spaces included.
    const QString value = QString::fromLatin1(QUrl::toPercentEncoding(folder, "/"));
    // The reason for a failed write is dropped; callers learn only the bool.
    QString error;
    return WriteIniValue(ConfigFilePath(), QStringLiteral("baocun"), QStringLiteral("mulu"), value, error);
}
