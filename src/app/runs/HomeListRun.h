// The home lists in MainWindow: the home-list loader run on a worker, its rows
// written to "火热下载" (超级列表框1) and "新片推荐" (超级列表框2).
#pragma once

#include <QObject>

class MainWindow;
class WindowRun;

enum class HomeListTarget { Both, HotDownloads, NewRecommendations };

// Owned by MainWindow; one WindowRun per list, so that refreshing one list
// never cancels the other. Window thread only.
class HomeListRun : public QObject {
    Q_OBJECT
public:
    explicit HomeListRun(MainWindow* window);

    // Starts a run on a worker. One run fetches the home page once for all its
    // target lists and writes only to them — a refresh fills only the list it
    // emptied — and the newest run of a list supersedes an older one still
    // appending to it, so rows of two runs never interleave (the older run
    // keeps any other list it still fills). A run that finds no film leaves the
    // lists' rows as they were and shows why in the empty target lists' area,
    // with the hint to refresh. With a site configuration problem no run
    // starts: older runs of the target lists are cancelled and the lists show
    // the problem. A list filled to its row limit takes no more rows and says
    // so; its run ends there.
    void start(HomeListTarget target);

private:
    MainWindow* window_;
    WindowRun* runs_[2];
};
