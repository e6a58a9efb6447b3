// The site search in MainWindow: the text of the search box searched on the
// catalogue site over every result page, into "搜索结果" (超级列表框3), with
// the nothing-found notice when no row results.
#pragma once

#include <QObject>
#include <QString>

#include <optional>

class MainWindow;
class WindowRun;

// Owned by MainWindow. Window thread only.
class SiteSearchRun : public QObject {
    Q_OBJECT
public:
    explicit SiteSearchRun(MainWindow* window);

    // Starts a search of the search box's text as it reads now (a later change
    // of the box does not change this search) on a worker. A newer search
    // supersedes one still running: the older one's requests are cancelled and
    // it writes no further row and shows no notice. While pages are being
    // fetched the tab page shows the progress ("搜索结果 3/20"); a search that
    // finds nothing shows why in the list's empty area when a page failed.
    // Once it has ended, a search whose requests failed (no connection, an
    // HTTP error) shows the reason in the notice "搜索失败" (kind 12, modal);
    // a search the site answered without results (an empty page or one
    // without films included) the nothing-found notice (kind 5, modal),
    // which names its text. With a site configuration problem
    // nothing is requested, an older search is cancelled and the emptied list
    // shows the problem. A search that fills the list to its row limit stops
    // there, fetching no further page; the list says that rows were left out.
    void start();

private:
    void ended();

    MainWindow* window_;
    WindowRun* run_;
    std::optional<QString> nothingFound_;  // the text of the search that found nothing, once it did
    std::optional<QString> failed_;        // why the search's requests failed, once they did
};
