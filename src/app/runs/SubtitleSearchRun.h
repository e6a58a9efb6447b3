// The subtitle search of SubtitleWindow: the subtitle site searched for a film
// title on a worker, its results appended to the window's list as they are
// numbered (number, title as the site writes it, hidden page id, download
// count). A search without results says why in grey in the empty list and,
// once it has ended, shows notice 4 (modal) with the failure's reason when a
// request or page failed.
#pragma once

#include "text/Text.h"

#include <QObject>
#include <QString>

#include <optional>

class SubtitleWindow;
class WindowRun;

// Owned by SubtitleWindow. Window thread only.
class SubtitleSearchRun : public QObject {
    Q_OBJECT
public:
    explicit SubtitleSearchRun(SubtitleWindow* window);

    // Searches `filmTitle` (as a film list shows it) on the subtitle site.
    void start(const Text& filmTitle);
    // Ends the search's request at once (the window is closing); nothing more
    // is written and no notice follows.
    void cancel();

private:
    void ended();

    SubtitleWindow* window_;
    WindowRun* run_;
    std::optional<QString> nothingFound_;  // the notice's reason, once the search found nothing
};
