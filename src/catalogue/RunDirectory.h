// The run directory: the folder of the program file, where "config.ini" lives.
#pragma once

#include <QString>

QString RunDirectory();
// Tests point the program at a folder of their own.
void SetRunDirectory(const QString& folder);
// RunDirectory() + "/config.ini".
QString ConfigFilePath();
