// The program's settings in "config.ini" (ConfigLocation.h says which file):
//  - "download and open", section and key "xiazaidakai": "1" means that every
//    downloaded torrent is opened at once; any other value, a missing key or a
//    missing file means it is only saved;
//  - the folder the save dialogs used last, section "baocun", key "mulu",
//    percent-encoded (UTF-8) so that any path reads back as it was written.
//
// Nothing is held in memory: every call reads or writes the file, so the
// program always goes by what the file says. Any thread.
#pragma once

#include <QString>

// The stored text; empty when the file, the section or the key is missing or
// the file cannot be read.
QString ReadDownloadAndOpen();

// True only for the exact text "1".
bool DownloadAndOpenIsOn();

// Writes "1" (on) or "0" (off) into the key's own line, keeping the rest of
// the user's file (IniFile.h); makes the file when needed. False with the
// reason in `error` when the file was left as it was.
bool WriteDownloadAndOpen(bool on, QString& error);

// The folder a save dialog was last confirmed in; empty when none is kept.
QString ReadLastSaveFolder();

// Keeps `folder` as the last one used; false when the file could not be
// written (the dialogs then open where they would have opened anyway).
bool WriteLastSaveFolder(const QString& folder);
