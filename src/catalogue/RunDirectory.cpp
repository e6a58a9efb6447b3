#include "catalogue/RunDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>

namespace {
QMutex g_lock;
QString g_override;
}

QString RunDirectory()
{
    QMutexLocker lock(&g_lock);
    if (!g_override.isEmpty())
        return g_override;
    return QCoreApplication::applicationDirPath();
}

void SetRunDirectory(const QString& folder)
{
    QMutexLocker lock(&g_lock);
    g_override = folder;
}

QString ConfigFilePath()
{
    return QDir(RunDirectory()).filePath(QStringLiteral("config.ini"));
}
