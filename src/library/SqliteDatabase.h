// A thin hold on the SQLite C interface for the library: a connection that
// closes itself and statements that finalise themselves. Errors are results
// (SQLite's codes), never exceptions; the connection's last message says why.
// One thread at a time per connection (the library serialises).
#pragma once

#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

class SqliteDatabase {
public:
    SqliteDatabase() = default;
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Opens (creating) the file named by `utf8Path`, read-write, with the
    // busy time-out set; SQLite's result code.
    int open(const std::string& utf8Path, int busyMilliseconds);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    sqlite3* handle() const { return db_; }

    // Runs statements that return nothing of interest.
    int exec(const char* sql);
    // The first column of the first row of `sql` as text / number; `code`
    // receives SQLite's result.
    std::string textOf(const char* sql, int& code);
    std::int64_t numberOf(const char* sql, int& code);
    // SQLite's words for the last failure on this connection.
    std::string message() const;

private:
    sqlite3* db_ = nullptr;
};

class SqliteStatement {
public:
    SqliteStatement(SqliteDatabase& db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Parameters count from 1. Text is bound as UTF-8 text, bytes as a blob.
    SqliteStatement& text(int index, const std::string& utf8);
    SqliteStatement& bytes(int index, const std::string& bytes);
    SqliteStatement& number(int index, std::int64_t value);

    // SQLITE_ROW, SQLITE_DONE or an error code (also a failed prepare or bind).
    int step();
    // step() until done; SQLITE_DONE or the error.
    int run();
    void reset();

    std::string columnText(int index) const;
    std::int64_t columnNumber(int index) const;

private:
    sqlite3_stmt* statement_ = nullptr;
    int failure_ = 0;  // the first failure of prepare or bind
};
