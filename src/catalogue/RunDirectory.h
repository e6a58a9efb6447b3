// The run directory: the folder of the program file. Any thread.
#pragma once

#include <QString>

// The program file's folder; also before the application object exists.
QString RunDirectory();
// Tests point the program at a folder of their own; empty restores the real one.
void SetRunDirectory(const QString& folder);
// The settings file in use (ConfigLocation.h): --config, else "config.ini"
// in the run directory where that may hold it, else the desktop's config folder.
QString ConfigFilePath();
