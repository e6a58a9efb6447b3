/*
 * Picks the config file from a snapshot of this machine's places. CurrentConfigPlaces gathers
 * them, ChooseConfigFile applies the order without touching the disk, and DescribeConfigFile
 * explains the result. The --config option is the only shared state. It is stored already absolute
 * under a mutex, so any thread may read it while start-up sets it.
 */
#include "catalogue/ConfigLocation.h"

#include "catalogue/ProgramInfo.h"
#include "catalogue/RunDirectory.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

namespace {

const QString kFileName = QStringLiteral("config.ini");

QMutex g_lock;
QString g_option;

}  // namespace

ConfigFile ChooseConfigFile(const ConfigPlaces& places)
{
    if (!places.option.isEmpty())
        return {QFileInfo(places.option).absoluteFilePath(), ConfigSource::Option};
    // An installed copy writes beside itself only when no desktop config folder is known. For
    // example, a program folder that is writable and installed, with the folder /home/u/.config,
    // gives /home/u/.config/velmora/config.ini.
    const bool beside = places.programFolderWritable && !places.installed;
    if (beside || places.desktopConfigFolder.isEmpty())
        return {QDir(places.programFolder).absoluteFilePath(kFileName), ConfigSource::BesideProgram};
    return {QDir(places.desktopConfigFolder).absoluteFilePath(QStringLiteral("velmora/") + kFileName),
            ConfigSource::DesktopConfigFolder};
}

ConfigPlaces CurrentConfigPlaces()
{
    ConfigPlaces places;
    {
        QMutexLocker lock(&g_lock);
        places.option = g_option;
    }
    places.programFolder = RunDirectory();
    const QFileInfo folder(places.programFolder);
    // Only the folder's writability is tested; the file itself may not exist yet.
    places.programFolderWritable = folder.isDir() && folder.isWritable();
    const QString entry =
        QStringLiteral("../share/applications/") + QString::fromLatin1(kDesktopId) + QStringLiteral(".desktop");
    // An install is recognised by its desktop entry relative to the program's folder, e.g.
    // /usr/bin with /usr/share/applications/<id>.desktop.
    places.installed = QFileInfo::exists(QDir(places.programFolder).filePath(entry));
    // This is empty when Qt cannot tell the location, which sends ChooseConfigFile beside the
    // program.
    places.desktopConfigFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return places;
}

ConfigFile CurrentConfigFile()
{
    return ChooseConfigFile(CurrentConfigPlaces());
}

void SetConfigFileOption(const QString& file)
{
    // Made absolute now, against the current folder, so a later change of working directory does
    // not move it; an empty name clears the option.
    const QString absolute = file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath();
    QMutexLocker lock(&g_lock);
    g_option = absolute;
}

QString DescribeConfigFile(const ConfigFile& file)
{
    const char* why = "";
    switch (file.source) {
    case ConfigSource::Option: why = "given with --config"; break;
    case ConfigSource::BesideProgram: why = "beside the program"; break;
    case ConfigSource::DesktopConfigFolder: why = "the desktop's config folder"; break;
    }
    return QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(file.path), QString::fromLatin1(why));
}
