/*
 * Gives the program file's folder, or a folder set by tests instead, and the path of the settings
 * file in use.
 */
#include "catalogue/RunDirectory.h"

#include "catalogue/ConfigLocation.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>

namespace {
// Guards g_override, which any thread may read or set.
QMutex g_lock;
QString g_override;
}  // namespace

QString RunDirectory()
{
    {
        // The lock is released before the application is asked.
        QMutexLocker lock(&g_lock);
        if (!g_override.isEmpty())
            return g_override;
    }
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
#ifdef Q_OS_LINUX
    // Options such as --help are read before the application object exists.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
#else
    // Elsewhere, the folder is unknown before the application object exists.
    return {};
#endif
}

void SetRunDirectory(const QString& folder)
{
    QMutexLocker lock(&g_lock);
    g_override = folder;
}

QString ConfigFilePath()
{
    return CurrentConfigFile().path;
}
