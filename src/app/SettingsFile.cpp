#include "app/SettingsFile.h"

#include "catalogue/RunDirectory.h"

#include <QSettings>

namespace {
const QString kKey = QStringLiteral("xiazaidakai/xiazaidakai");
}

QString ReadDownloadAndOpen()
{
    const QSettings settings(ConfigFilePath(), QSettings::IniFormat);
    return settings.value(kKey).toString();
}

bool DownloadAndOpenIsOn()
{
    return ReadDownloadAndOpen() == QStringLiteral("1");
}

void WriteDownloadAndOpen(bool on)
{
    QSettings settings(ConfigFilePath(), QSettings::IniFormat);
    settings.setValue(kKey, on ? QStringLiteral("1") : QStringLiteral("0"));
    settings.sync();
}
