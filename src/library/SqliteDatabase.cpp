/*
 * Holds one SQLite connection and prepares statements on it. A statement keeps the first failure
 * of its prepare or binds, so a chain of binds followed by step() or run() reports a single code.
 * textOf and numberOf read the first column of the first row and turn SQLITE_ROW into SQLITE_OK.
 */
#include "library/SqliteDatabase.h"

#include <sqlite3.h>

SqliteDatabase::~SqliteDatabase()
{
    close();
}

int SqliteDatabase::open(const std::string& utf8Path, int busyMilliseconds)
{
    // Closing first lets the same object be opened again without keeping the earlier connection.
    close();
    // No shared cache, no URI names: a path is only ever a path. The library
    // serialises its calls itself.
    const int code = sqlite3_open_v2(utf8Path.c_str(), &db_,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code != SQLITE_OK) {
        // SQLite may hand back a handle even when opening fails; closing it leaves db_ null, so
        // isOpen() stays false.
        close();
        return code;
    }
    // Plain codes let LibraryFile compare results directly with SQLITE_NOTADB and SQLITE_CORRUPT.
    sqlite3_extended_result_codes(db_, 0);
    // A connection blocked by another process's lock retries for up to this long before
    // SQLITE_BUSY.
    sqlite3_busy_timeout(db_, busyMilliseconds);
    return SQLITE_OK;
}

void SqliteDatabase::close()
{
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
}

int SqliteDatabase::exec(const char* sql)
{
    if (!db_)
        return SQLITE_MISUSE;
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
}

std::string SqliteDatabase::textOf(const char* sql, int& code)
{
    SqliteStatement statement(*this, sql);
    code = statement.step();
    if (code != SQLITE_ROW)
        return {};
    code = SQLITE_OK;
    return statement.columnText(0);
}

std::int64_t SqliteDatabase::numberOf(const char* sql, int& code)
{
    SqliteStatement statement(*this, sql);
    code = statement.step();
    if (code != SQLITE_ROW)
        return 0;
    code = SQLITE_OK;
    return statement.columnNumber(0);
}

std::string SqliteDatabase::message() const
{
    return db_ ? sqlite3_errmsg(db_) : "not open";
}

SqliteStatement::SqliteStatement(SqliteDatabase& db, const char* sql)
{
    if (!db.handle()) {
        failure_ = SQLITE_MISUSE;
        return;
    }
    failure_ = sqlite3_prepare_v2(db.handle(), sql, -1, &statement_, nullptr);
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(statement_);
}

SqliteStatement& SqliteStatement::text(int index, const std::string& utf8)
{
    if (failure_ == SQLITE_OK)
        failure_ = sqlite3_bind_text(statement_, index, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    return *this;
}

SqliteStatement& SqliteStatement::bytes(int index, const std::string& bytes)
{
    if (failure_ == SQLITE_OK)
        failure_ = sqlite3_bind_blob(statement_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return *this;
}

SqliteStatement& SqliteStatement::number(int index, std::int64_t value)
{
    if (failure_ == SQLITE_OK)
        failure_ = sqlite3_bind_int64(statement_, index, value);
    return *this;
}

int SqliteStatement::step()
{
    // After a failed prepare, statement_ is null, so this guard keeps sqlite3_step from being
    // called on it.
    if (failure_ != SQLITE_OK)
        return failure_;
    return sqlite3_step(statement_);
}

int SqliteStatement::run()
{
    int code = step();
    // Any rows are read and dropped, so a statement that yields rows still ends as SQLITE_DONE.
    while (code == SQLITE_ROW)
        code = step();
    return code;
}

void SqliteStatement::reset()
{
    if (statement_) {
        sqlite3_reset(statement_);
        // The bindings are cleared too, so a reused statement never carries the last run's values.
        sqlite3_clear_bindings(statement_);
    }
}

std::string SqliteStatement::columnText(int index) const
{
    // The column is read as a blob so the text comes back byte for byte, which also serves the
    // path column stored as BLOB; NULL gives an empty string.
    const void* data = sqlite3_column_blob(statement_, index);
    const int size = sqlite3_column_bytes(statement_, index);
    return data ? std::string(static_cast<const char*>(data), static_cast<size_t>(size)) : std::string();
}

std::int64_t SqliteStatement::columnNumber(int index) const
{
    return sqlite3_column_int64(statement_, index);
}
