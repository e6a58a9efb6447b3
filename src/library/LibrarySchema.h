// The library file's tables, one step per version. A file's version is its
// `PRAGMA user_version`; opening a file of an older version runs the steps
// after it, each in the transaction that also sets the new version. A file
// made by this program carries kLibraryApplicationId as its
// `PRAGMA application_id`, which tells it from any other SQLite file.
//
// Version 1: films (what the library knows of a film), watchlist, seen,
//            searches.
// Version 2: downloads, the stored home lists.
#pragma once

#include <cstdint>
#include <vector>

constexpr std::int32_t kLibraryApplicationId = 0x564C4D52;  // "VLMR"

// The SQL of each step: element i brings a file from version i to i + 1.
const std::vector<const char*>& LibraryMigrations();

inline int NewestLibraryVersion()
{
    return static_cast<int>(LibraryMigrations().size());
}
