/*
 * Gives the library file's absolute path: the --library option if given, else the demo's or the
 * user's file under the data folder.
 */
#include "library/LibraryLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString ChooseLibraryFile(const QString& option, bool demo)
{
    if (!option.isEmpty())
        return QFileInfo(option).absoluteFilePath();
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // With no data folder the path is empty, and OpenLibraryFile then reports CannotOpen.
    if (data.isEmpty())
        return {};
    return QDir(data).filePath(demo ? QStringLiteral("velmora/library-demo.sqlite")
                                    : QStringLiteral("velmora/library.sqlite"));
}
