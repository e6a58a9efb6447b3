#include "app/startup/SettingsFile.h"

#include "catalogue/IniFile.h"
#include "catalogue/RunDirectory.h"

namespace {
QString Section()
{
    return QStringLiteral("xiazaidakai");
}
QString Key()
{
    return QStringLiteral("xiazaidakai");
}
}  // namespace

QString ReadDownloadAndOpen()
{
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
