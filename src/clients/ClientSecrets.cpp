/*
 * Keeps client secrets in the desktop secret store through QtKeychain jobs, with an in-memory map
 * as the fallback. Each of read, write and forget builds a job, runs it through RunJob with the
 * object's wait and deletes it by hand. A job that times out gets auto-delete back so it removes
 * itself whenever it ends. A store error or a time-out turns storeWorks_ off for the rest of the
 * object's life; the one exception is a read that finds no entry. After that only the map is used.
 */
#include "clients/ClientSecrets.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {

// Every secret is filed under this one service name, with the account string as the key within it.
const QString kService = QStringLiteral("velmora");

// Runs a job and waits for it; false when it did not finish in time (it is
// then left to end on its own and delete itself).
bool RunJob(QKeychain::Job* job, int waitMs)
{
    QEventLoop loop;
    // Set by the finished handler. It is checked after start() because quitting a loop that is not
    // yet running has no effect, so a job that finished inside start would otherwise leave exec
    // waiting for the timer.
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    // When the timer quits the loop first, finished stays false and the caller treats the store as
    // not answering.
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    job->start();
    if (!finished)
        loop.exec();
    return finished;
}

}  // namespace

ClientSecrets::ClientSecrets(int waitMs, bool useStore) : waitMs_(waitMs), storeWorks_(useStore) {}

std::optional<std::string> ClientSecrets::read(const std::string& account)
{
    if (storeWorks_) {
        auto* job = new QKeychain::ReadPasswordJob(kService);
        // Auto-delete is off so the job outlives its finished signal and its error and text can
        // still be read.
        job->setAutoDelete(false);
        job->setKey(QString::fromStdString(account));
        if (RunJob(job, waitMs_)) {
            const QKeychain::Error error = job->error();
            const std::string secret = job->textData().toStdString();
            delete job;
            if (error == QKeychain::NoError)
                return secret;
            // A missing entry is a normal answer and keeps the store in use; any other error turns
            // it off.
            if (error != QKeychain::EntryNotFound)
                storeWorks_ = false;
        } else {
            job->setAutoDelete(true);
            storeWorks_ = false;
        }
    }
    // Also reached when the store reports no entry, so a secret kept in memory after an earlier
    // failed write is still found.
    const auto kept = memory_.find(account);
    if (kept == memory_.end())
        return std::nullopt;
    return kept->second;
}

bool ClientSecrets::write(const std::string& account, const std::string& secret)
{
    if (storeWorks_) {
        auto* job = new QKeychain::WritePasswordJob(kService);
        job->setAutoDelete(false);
        job->setKey(QString::fromStdString(account));
        job->setTextData(QString::fromStdString(secret));
        if (RunJob(job, waitMs_)) {
            const bool stored = job->error() == QKeychain::NoError;
            delete job;
            if (stored) {
                // Once the store accepts the secret, any memory copy is dropped so only the store
                // holds it.
                memory_.erase(account);
                return true;
            }
        } else {
            job->setAutoDelete(true);
        }
        // Reached on a store error or a time-out.
        storeWorks_ = false;
    }
    memory_[account] = secret;
    return false;
}

void ClientSecrets::forget(const std::string& account)
{
    // Memory is cleared first, so the secret is gone from it even when the store is off or does
    // not answer.
    memory_.erase(account);
    if (!storeWorks_)
        return;
    auto* job = new QKeychain::DeletePasswordJob(kService);
    job->setAutoDelete(false);
    job->setKey(QString::fromStdString(account));
    if (RunJob(job, waitMs_))
        delete job;
    else
        job->setAutoDelete(true);
}

std::string ClientSecretAccount(const ClientSettings& settings)
{
    // The parts are joined with single spaces and nothing is escaped. An empty user still leaves
    // the trailing space, so it is part of the key.
    return std::string(ClientKindName(settings.kind)) + " " + settings.address + " " + settings.user;
}
