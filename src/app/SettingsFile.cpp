/*
 * Reads and writes the single "xiazaidakai" value of the config file, reading or writing the file
 * on each call.
 */
#include "app/SettingsFile.h"

#include "catalogue/IniFile.h"
#include "catalogue/RunDirectory.h"

namespace {
const QString kSection = QStringLiteral("xiazaidakai");
const QString kKey = QStringLiteral("xiazaidakai");
}

QString ReadDownloadAndOpen()
{
    // The value is looked up as "section/key"; a missing one gives an empty string.
    return ReadIniFile(ConfigFilePath()).values.value(kSection + QLatin1Char('/') + kKey).toString();
}

bool DownloadAndOpenIsOn()
{
    return ReadDownloadAndOpen() == QStringLiteral("1");
}

bool WriteDownloadAndOpen(bool on, QString& error)
{
    return WriteIniValue(ConfigFilePath(), kSection, kKey, on ? QStringLiteral("1") : QStringLiteral("0"), error);
}
