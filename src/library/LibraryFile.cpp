#include "library/LibraryFile.h"

#include "library/LibrarySchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace {

enum class Found { Ready, Foreign, Damaged, Newer, Failed };

struct Attempt {
    Found found = Found::Failed;
    QString reason;
};

QString Words(const std::string& message)
{
    return QString::fromStdString(message);
}

Found FoundForCode(int code)
{
    if (code == SQLITE_NOTADB)
        return Found::Foreign;
    if (code == SQLITE_CORRUPT)
        return Found::Damaged;
    return Found::Failed;
}

// Applies the steps after the file's version, in one transaction that holds
// the write lock from its start: two programs opening a new file at once
// migrate it once.
Attempt Migrate(SqliteDatabase& db)
{
    int code = db.exec("BEGIN IMMEDIATE");
    if (code != SQLITE_OK)
        return {FoundForCode(code), Words(db.message())};
    const std::int64_t version = db.numberOf("PRAGMA user_version", code);
    if (code == SQLITE_OK && version > NewestLibraryVersion()) {
        db.exec("ROLLBACK");
        return {Found::Newer, {}};
    }
    for (std::int64_t step = version; code == SQLITE_OK && step < NewestLibraryVersion(); ++step) {
        code = db.exec(LibraryMigrations()[static_cast<size_t>(step)]);
        if (code == SQLITE_OK)
            code = db.exec(("PRAGMA user_version = " + std::to_string(step + 1)).c_str());
    }
    if (code == SQLITE_OK)
        code = db.exec("COMMIT");
    if (code != SQLITE_OK) {
        const QString reason = Words(db.message());
        db.exec("ROLLBACK");
        return {FoundForCode(code), reason};
    }
    return {Found::Ready, {}};
}

Attempt TryOpen(const QString& path, SqliteDatabase& db)
{
    int code = db.open(QFile::encodeName(path).toStdString(), kLibraryBusyMilliseconds);
    if (code != SQLITE_OK)
        return {Found::Failed, QString::fromUtf8(sqlite3_errstr(code))};
    // The first read of the file tells SQLite from anything else. The marks
    // are read in one snapshot: another program may be making the file at
    // this moment, and a half-seen new library must not look foreign.
    code = db.exec("BEGIN");
    if (code != SQLITE_OK)
        return {FoundForCode(code), Words(db.message())};
    std::int64_t application = db.numberOf("PRAGMA application_id", code);
    std::int64_t version = code == SQLITE_OK ? db.numberOf("PRAGMA user_version", code) : 0;
    std::int64_t tables = code == SQLITE_OK ? db.numberOf("SELECT count(*) FROM sqlite_master", code) : 0;
    if (code != SQLITE_OK) {
        const Attempt failed{FoundForCode(code), Words(db.message())};
        db.exec("ROLLBACK");
        return failed;
    }
    db.exec("COMMIT");
    // New, or another program's SQLite file without a mark of its own.
    if (application == 0 && version == 0 && tables > 0)
        return {Found::Foreign, {}};
    if (application != 0 && application != kLibraryApplicationId)
        return {Found::Foreign, {}};
    if (application == 0 && version != 0)
        return {Found::Foreign, {}};
    if (version > NewestLibraryVersion())
        return {Found::Newer, {}};
    const std::string mode = db.textOf("PRAGMA journal_mode = WAL", code);
    if (code != SQLITE_OK)
        return {FoundForCode(code), Words(db.message())};
    if (mode != "wal")
        return {Found::Failed, QStringLiteral("the file cannot be written")};
    if (version > 0) {
        const std::string check = db.textOf("PRAGMA quick_check", code);
        if (code != SQLITE_OK)
            return {FoundForCode(code) == Found::Failed ? Found::Failed : Found::Damaged, Words(db.message())};
        if (check != "ok")
            return {Found::Damaged, Words(check)};
    }
    // Each change is small: the normal level of syncing is safe in WAL mode
    // against a killed program, and a power cut loses at most the last change.
    db.exec("PRAGMA synchronous = NORMAL");
    return Migrate(db);
}

// Moves the file and any journal files of it to `target` (+ the same
// suffixes). False with `reason` set when the file itself cannot be moved.
bool MoveAside(const QString& path, const QString& target, QString& reason)
{
    QFile file(path);
    if (!file.rename(target)) {
        reason = file.errorString();
        return false;
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const QString journal = path + QLatin1String(suffix);
        if (QFileInfo::exists(journal))
            QFile::rename(journal, target + QLatin1String(suffix));
    }
    return true;
}

LibraryNotice Problem(LibraryNotice::Kind kind, const QString& path, const QString& reason)
{
    LibraryNotice notice;
    notice.kind = kind;
    notice.file = path;
    notice.reason = reason;
    return notice;
}

}  // namespace

QString MovedAsideName(const QString& path, bool foreign, const QDateTime& when)
{
    const QString base = path + (foreign ? QStringLiteral(".foreign-") : QStringLiteral(".damaged-")) +
                         when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

LibraryOpening OpenLibraryFile(const QString& path)
{
    LibraryOpening opening;
    if (path.isEmpty()) {
        opening.problem = Problem(LibraryNotice::Kind::CannotOpen, path, QStringLiteral("no data folder is known"));
        return opening;
    }
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        opening.problem = Problem(LibraryNotice::Kind::CannotOpen, path, QStringLiteral("its folder cannot be made"));
        return opening;
    }
    if (info.isDir()) {
        opening.problem = Problem(LibraryNotice::Kind::CannotOpen, path, QStringLiteral("it is a folder"));
        return opening;
    }
    // At most one move aside: a second bad start is a problem to report,
    // never a loop.
    for (int round = 0; round < 2; ++round) {
        auto db = std::make_unique<SqliteDatabase>();
        const Attempt attempt = TryOpen(path, *db);
        if (attempt.found == Found::Ready) {
            opening.db = std::move(db);
            return opening;
        }
        db->close();
        if (attempt.found == Found::Newer) {
            opening.problem = Problem(LibraryNotice::Kind::NewerVersion, path, {});
            return opening;
        }
        if (attempt.found == Found::Failed || round == 1) {
            opening.problem = Problem(LibraryNotice::Kind::CannotOpen, path, attempt.reason);
            return opening;
        }
        const bool foreign = attempt.found == Found::Foreign;
        const QString target = MovedAsideName(path, foreign, QDateTime::currentDateTime());
        QString reason;
        if (!MoveAside(path, target, reason)) {
            opening.problem = Problem(LibraryNotice::Kind::CannotOpen, path, reason);
            return opening;
        }
        LibraryNotice moved = Problem(LibraryNotice::Kind::MovedAside, path, attempt.reason);
        moved.movedTo = target;
        moved.foreign = foreign;
        opening.movedAside = moved;
    }
    return opening;
}
