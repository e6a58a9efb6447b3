// "config.ini" read and written for the program's own few keys.
//
// Reading is QSettings' INI format over the bytes the file holds at the time
// of the call. QSettings keeps an in-process copy of each file it has read and
// trusts it while the file's size and modification time look unchanged, so a
// file rewritten twice within one clock tick with values of the same length
// would read back stale; reading from a private copy of the bytes avoids that.
//
// Writing changes the line of one key and keeps every other byte of the user's
// file (comments, order, line endings, encoding, a byte-order mark), then
// replaces the file in one step.
//
// Any thread.
#pragma once

#include <QString>
#include <QVariantMap>

struct IniContent {
    QVariantMap values;  // "section/key" → value, as QSettings reads them
    QString error;       // why the file could not be read; empty when it was
};

// The file's keys. A missing file reads as empty without an error; a file
// that exists but cannot be read gives its reason in `error` and no values.
IniContent ReadIniFile(const QString& path);

// Sets `key` of `section` to `value` (a plain token such as "1", which the
// INI format reads as itself) in the file at `path`:
//  - the value of the line the reader reads the key from is replaced, and a
//    comment after it stays;
//  - a missing key is added after the last entry of its section, a missing
//    section at the end of the file (the file and its folder are made when
//    missing);
//  - new lines take the file's line ending.
// The result is checked with the reader before it replaces the file: every
// other key must read as before and this one as `value`. The file is replaced
// atomically, so a failed write leaves the old file as it was. Returns false
// with a reason for a person in `error` when nothing was written.
bool WriteIniValue(const QString& path, const QString& section, const QString& key, const QString& value,
                   QString& error);
