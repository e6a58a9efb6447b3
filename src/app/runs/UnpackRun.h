// The work of UnpackWindow on a worker: reading an archive's entries, then
// unpacking the chosen subtitles (SubtitleUnpack.h). Each result comes back
// on the window thread through the callback given; a run superseded, or one
// whose window went, calls nothing and writes nothing more (the unpacking
// stops at its next block, the file it was reading not written).
#pragma once

#include "subtitles/SubtitleUnpack.h"

#include <QObject>

#include <functional>
#include <string>
#include <vector>

class WindowRun;

// Owned by its window. Window thread only.
class UnpackRun : public QObject {
    Q_OBJECT
public:
    explicit UnpackRun(QObject* window);

    // Lists the archive at `archive` (a system path).
    void list(const std::string& archive, std::function<void(const ArchiveListing&)> done);
    // Unpacks `items` out of `archive`; `keepEncoding` leaves text subtitles as they are.
    void unpack(const std::string& archive, std::vector<UnpackItem> items, bool keepEncoding,
                std::function<void(const UnpackReport&)> done);
    bool running() const;
    void cancel();

private:
    WindowRun* run_;
};
