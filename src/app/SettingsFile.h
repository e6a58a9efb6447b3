// The program's one setting: "download and open", kept in "config.ini" in the
// run directory under section and key "xiazaidakai". "1" means that every
// downloaded torrent is opened at once; any other value, a missing key or a
// missing file means it is only saved.
//
// Nothing is held in memory: every call reads or writes the file. Any thread.
#pragma once

#include <QString>

// The stored text; empty when the file, the section or the key is missing.
QString ReadDownloadAndOpen();

// True only for the exact text "1".
bool DownloadAndOpenIsOn();

// Writes "1" (on) or "0" (off), creating the file when needed. A failed write
// is not reported.
void WriteDownloadAndOpen(bool on);
