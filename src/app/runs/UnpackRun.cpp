/*
 * Runs archive listing and subtitle unpacking on a WindowRun worker and returns each result to the
 * caller's callback as one posted step. Each call supersedes the run before it.
 */
#include "app/runs/UnpackRun.h"

#include "app/runs/WindowRun.h"

UnpackRun::UnpackRun(QObject* window) : QObject(window), run_(new WindowRun(this)) {}

void UnpackRun::list(const std::string& archive, std::function<void(const ArchiveListing&)> done)
{
    run_->start([archive, done = std::move(done)](const RunContext& run) {
        ArchiveListing listing = ListArchive(archive);
        // If the run is no longer current, post drops the step, and done is never called.
        run.post([done, listing = std::move(listing)] { done(listing); });
    });
}

void UnpackRun::unpack(const std::string& archive, std::vector<UnpackItem> items, bool keepEncoding,
                       std::function<void(const UnpackReport&)> done)
{
    run_->start([archive, items = std::move(items), keepEncoding, done = std::move(done)](const RunContext& run) {
        UnpackReport report = UnpackSubtitles(archive, items, keepEncoding);
        run.post([done, report = std::move(report)] { done(report); });
    });
}

bool UnpackRun::running() const
{
    return run_->running();
}

void UnpackRun::cancel()
{
    run_->cancel();
}
