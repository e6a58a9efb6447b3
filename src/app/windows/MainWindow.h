// MainWindow: the start-up window with the search box and the four film
// lists (hot downloads, new recommendations, search results, the user's
// watchlist) on a tab control.
// It owns the runs that fill its lists (HomeListRun.h, SiteSearchRun.h) and is
// the application object's main window from its making on (Velmora). Window
// thread only.
#pragma once

#include "app/runs/HomeListRun.h"
#include "catalogue/pages/FilmRow.h"
#include "text/Text.h"

#include <QWidget>

#include <optional>

class QCompleter;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStringListModel;
class ReportList;
class SiteSearchRun;
class TabControl;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The creation steps: the lists' row heights, then the home lists' loader.
    void created();

    // Loads the home page into the target home lists (HomeListRun::start).
    void loadHomeLists(HomeListTarget target);
    // Home list `list` (0, 1) as the library kept it, shown while the site is
    // asked when the list is still empty, its foot saying "上次更新 <when>".
    void showStoredHomeList(int list);
    // The site's rows for `list` arrive: the stored ones go. With
    // `failure`, the site could not be read: stored rows stay and their
    // foot says why.
    void siteRowsArrive(int list);
    void siteFailed(int list, const QString& failure);
    bool showsStoredRows(int list) const { return storedShown_[list]; }

    // 0 "火热下载", 1 "新片推荐", 2 "搜索结果", 3 "想看" (kWatchlistPage).
    int currentPage() const;
    void setCurrentPage(int page);
    ReportList* filmList(int page) const;  // null outside 0..3
    // The search box completes from the searches made before, newest first
    // (the library's history); its popup menu (searchBoxMenu) adds
    // "清除搜索记录", which forgets them.
    QLineEdit* searchBox() const { return search_; }
    QCompleter* searchCompleter() const { return completer_; }
    // The search box's popup menu as a right click shows it; the caller owns it.
    QMenu* searchBoxMenu();
    // 编辑框_筛选: narrows the current page's list to the rows whose title
    // holds every word typed (ReportList::setFilterText). Hidden until Ctrl+L;
    // Esc in it clears the filter and hides it. While a filter is on, the
    // page's tab reads "name shown/all".
    QLineEdit* filterBox() const { return filter_; }
    void showFilter();
    void clearFilter();
    // The selected row of the current page's list: title, rating and detail
    // URL as the site gave them; none when no row is selected.
    std::optional<FilmRow> selectedFilm() const;
    // A cell (FilmListColumns) of that row; empty when no row is selected.
    Text selectedFilmCell(int column) const;
    QMenu* popupMenu() const { return menu_; }
    // "加入想看" / "移出想看" in the popup menu, for the selected film.
    QAction* watchlistAction() const { return watchlistAction_; }
    // Adds the selected film to the watchlist, or takes it off.
    void toggleWatchlist();
    // The search-results tab page shows "搜索结果 done/pages" while a search
    // runs over several pages; pages 0 restores "搜索结果".
    void setSearchProgress(int done, int pages);

public slots:
    void search();    // the search button and Enter in the search box
    void openFilm();  // a click on a film or "BT下载"
    void refresh();   // "刷新列表"

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildLayout();
    void connectEvents();
    void listClicked(int page);
    void listRightClicked(int page, QPoint globalPos);
    void filterChanged();
    void updateTabText(int page);
    void fillWatchlist();
    void fillSearchHistory();
    // Both of the above, or, while the first screen is being filled, once it is.
    void fillLibraryLists();
    void firstScreenShown();

    QLineEdit* search_ = nullptr;
    QCompleter* completer_ = nullptr;
    QStringListModel* searches_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    QLineEdit* filter_ = nullptr;
    int filteredPage_ = -1;  // the page whose list the filter narrows
    int searchDone_ = 0;     // the search's progress on its tab, 0 of 0 for none
    int searchPages_ = 0;
    TabControl* tabs_ = nullptr;
    ReportList* lists_[4] = {};
    bool storedShown_[2] = {};
    bool awaitingHotRows_ = false;   // created(), until the hot list's first rows or failure
    bool libraryListsWait_ = false;  // the watchlist and search history wait for that
    static constexpr int kMostFirstScreenWaitMs = 1500;
    QString storedNote_[2];
    QMenu* menu_ = nullptr;
    QAction* watchlistAction_ = nullptr;
    HomeListRun* homeLists_ = nullptr;
    SiteSearchRun* searchRun_ = nullptr;
};

// The columns of the film lists: number, title, rating, hidden detail URL. The
// watchlist has the date the film was added where the others number their
// rows, and shows it last.
enum FilmListColumns : int { kFilmNumber = 0, kFilmTitle = 1, kFilmRating = 2, kFilmLink = 3, kFilmAdded = 0 };

constexpr int kWatchlistPage = 3;
