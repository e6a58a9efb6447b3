// Opening the library file: the checks and repairs that happen before the
// first read. A new or older file is brought to the newest version; a file
// that is not a library (another program's data, or not SQLite at all) or
// that fails SQLite's quick check is moved aside, with its journal files,
// under a time-stamped name beside it, and a new file is started; nothing is
// deleted. Blocking; any thread.
#pragma once

#include "library/Library.h"
#include "library/SqliteDatabase.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

constexpr int kLibraryBusyMilliseconds = 5000;

struct LibraryOpening {
    std::unique_ptr<SqliteDatabase> db;       // open, WAL, newest version; null when not usable
    std::optional<LibraryNotice> movedAside;  // the file found was moved away
    std::optional<LibraryNotice> problem;     // why `db` is null
};

LibraryOpening OpenLibraryFile(const QString& path);

// The name a moved-aside file gets: "library.sqlite.damaged-20261213-054000"
// or ".foreign-…" beside `path` (local time), with "-2", "-3"… added while
// that name is taken.
QString MovedAsideName(const QString& path, bool foreign, const QDateTime& when);
