#include "library/LibrarySchema.h"

const std::vector<const char*>& LibraryMigrations()
{
    // Texts are UTF-8; ids are the catalogue's digits; times are seconds
    // since 1970 (UTC). A step once released never changes: a change is a
    // new step.
    static const std::vector<const char*> steps = {
        // 0 -> 1
        "PRAGMA application_id = 1447841106;"
        "CREATE TABLE films(id TEXT PRIMARY KEY, title TEXT NOT NULL DEFAULT '',"
        " rating TEXT NOT NULL DEFAULT '', url TEXT NOT NULL DEFAULT '');"
        "CREATE TABLE watchlist(film_id TEXT PRIMARY KEY, added_at INTEGER NOT NULL);"
        "CREATE TABLE seen(film_id TEXT PRIMARY KEY, seen_at INTEGER NOT NULL);"
        // The row id grows with every search stored: newest first is by it.
        "CREATE TABLE searches(id INTEGER PRIMARY KEY, text TEXT NOT NULL UNIQUE, searched_at INTEGER NOT NULL);",
        // 1 -> 2
        "CREATE TABLE downloads(id INTEGER PRIMARY KEY, film_id TEXT NOT NULL, film_title TEXT NOT NULL,"
        " kind TEXT NOT NULL CHECK(kind IN ('torrent', 'subtitle')), item_title TEXT NOT NULL,"
        " item_id TEXT NOT NULL, path BLOB NOT NULL, saved_at INTEGER NOT NULL);"
        "CREATE INDEX downloads_by_item ON downloads(kind, item_id);"
        "CREATE TABLE home_lists(list INTEGER PRIMARY KEY, loaded_at INTEGER NOT NULL);"
        "CREATE TABLE home_rows(list INTEGER NOT NULL, position INTEGER NOT NULL, film_id TEXT NOT NULL,"
        " title TEXT NOT NULL, rating TEXT NOT NULL, url TEXT NOT NULL, is_new INTEGER NOT NULL,"
        " PRIMARY KEY(list, position));",
    };
    return steps;
}
