/*
 * Builds the main window: a search box with history completion, a hidden filter box, and four film
 * lists on a tab control that share one popup menu. Home lists 0 and 1 are loaded through
 * HomeListRun and search results through SiteSearchRun. While the site is asked, the library's
 * stored copies of the home lists fill them, and siteRowsArrive and siteFailed replace or annotate
 * those copies. The watchlist and search history are read from the library on a worker and held
 * back while the first screen fills: created() sets awaitingHotRows_ and firstScreenShown releases
 * them. Loading starts in created(), not in the constructor.
 */
#include "app/windows/MainWindow.h"

#include "app/GbkQt.h"
#include "app/lists/FilmRows.h"
#include "app/lists/ReportList.h"
#include "app/runs/SiteSearchRun.h"
#include "app/startup/RememberedPlaces.h"
#include "app/startup/Velmora.h"
#include "app/windows/Anchors.h"
#include "app/windows/CloseButton.h"
#include "app/windows/Companions.h"
#include "app/windows/DownloadsWindow.h"
#include "app/windows/FilmOpener.h"
#include "app/windows/NoticeWindow.h"
#include "app/windows/TabControl.h"
#include "app/windows/TitleStrip.h"
#include "app/windows/WindowKeys.h"
#include "library/FilmId.h"

#include <QCloseEvent>
#include <QCompleter>
#include <QCoreApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStringListModel>
#include <QTimer>

namespace {

// The watchlist's first column is its added date where the other pages number their rows; width 0
// goes with the hidden link column.
std::vector<ListColumn> FilmListLayout(int page)
{
    if (page == kWatchlistPage)
        return {{"加入日期", 110}, {"片名", 180}, {"豆瓣评分", 60}, {"链接", 0}};
    return {{"序号", 40}, {"片名", 180}, {"豆瓣评分", 60}, {"链接", 0}};
}

QString PageName(int page)
{
    // Callers pass pages 0 to 3 only; each name is 12 bytes of UTF-8 plus its terminator, within
    // the 16 reserved.
    constexpr char kPageNames[4][16] = {"火热下载", "新片推荐", "搜索结果", "想看"};
    return QString::fromUtf8(kPageNames[page]);
}

// The date a film was added, in local time, in a form that sorts as text.
Text AddedText(std::int64_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString();
}

// A 48 by 48 logo drawn at run time: an orange rounded square with a bold white V on a transparent
// background.
QPixmap LogoPicture()
{
    QPixmap logo(48, 48);
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xe8, 0x5d, 0x2c));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(2, 2, 44, 44), 10, 10);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(30);
    p.setFont(font);
    p.drawText(QRectF(0, 0, 48, 48), Qt::AlignCenter, QStringLiteral("V"));
    return logo;
}

}  // namespace

// The runs are made before buildLayout, and the window registers itself with Velmora last, once
// its widgets and connections exist.
MainWindow::MainWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Velmora助手"));
    resize(320, 652);
    move(50, 50);
    homeLists_ = new HomeListRun(this);
    searchRun_ = new SiteSearchRun(this);
    buildLayout();
    connectEvents();
    RememberWindowSize(this, QStringLiteral("main"), true);
    Velmora::get().setMainWindow(this);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildLayout()
{
    auto* caption = new QLabel(QStringLiteral("Velmora助手   联系 velmora.net"), this);
    caption->setObjectName(QStringLiteral("透明标签1"));
    caption->setStyleSheet(QStringLiteral("font-size: 11px; color: #555;"));
    caption->setGeometry(8, 3, 176, 16);

    auto* anchors = new Anchors(this);
    auto* close = new CloseButton(this);
    close->setGeometry(298, 7, 13, 13);
    anchors->add(close, kMoveRight);
    close->setToolTip(WithShortcut(close->text(), keys::kQuit));
    // Quits the whole program, not only this window.
    connect(close, &QPushButton::clicked, this, [] { QCoreApplication::exit(0); });

    QLabel* strip = CreateTitleStrip(this, QStringLiteral("图片框1"), QRect(8, 24, 304, 56));
    anchors->add(strip, kGrowWidth);

    auto* logo = new QLabel(strip);
    logo->setObjectName(QStringLiteral("图片框2"));
    logo->setGeometry(5, 4, 48, 48);
    logo->setPixmap(LogoPicture());
    logo->setAccessibleName(QStringLiteral("Velmora助手标志"));

    auto* brand = new QLabel(QStringLiteral("Velmora助手"), strip);
    brand->setObjectName(QStringLiteral("透明标签2"));
    brand->setGeometry(65, 6, 204, 41);
    brand->setStyleSheet(QStringLiteral("color: white; font-size: 22px; font-weight: bold;"));

    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("编辑框_搜索"));
    search_->setGeometry(8, 89, 224, 26);
    anchors->add(search_, kGrowWidth);
    search_->setAccessibleName(QStringLiteral("搜索框"));
    search_->setPlaceholderText(QStringLiteral("片名或导演"));
    search_->setToolTip(WithShortcut(QStringLiteral("搜索片名或导演"), keys::kSearch));
    // Earlier searches, newest first: the list keeps the library's order.
    searches_ = new QStringListModel(this);
    completer_ = new QCompleter(searches_, this);
    completer_->setCaseSensitivity(Qt::CaseInsensitive);
    completer_->setFilterMode(Qt::MatchContains);
    completer_->setModelSorting(QCompleter::UnsortedModel);
    search_->setCompleter(completer_);
    search_->setContextMenuPolicy(Qt::CustomContextMenu);

    searchButton_ = new QPushButton(QStringLiteral("搜索"), this);
    searchButton_->setObjectName(QStringLiteral("超级按钮1"));
    searchButton_->setGeometry(239, 89, 72, 26);
    anchors->add(searchButton_, kMoveRight);

    tabs_ = new TabControl(this);
    tabs_->setObjectName(QStringLiteral("高级选择夹1"));
    tabs_->setGeometry(8, 123, 303, 520);
    anchors->add(tabs_, kGrowWidth | kGrowHeight);
    tabs_->setAccessibleName(QStringLiteral("影片列表"));
    // The lists are created without a parent and placed by tabs_->addPage; lists_ keeps them by
    // page index for every later lookup.
    for (int page = 0; page < 4; ++page) {
        constexpr const char* kListNames[4] = {"hot", "new", "search", "watchlist"};
        auto* list = new ReportList(FilmListLayout(page), nullptr);
        list->setObjectName(page == kWatchlistPage ? QStringLiteral("超级列表框_想看")
                                                   : QStringLiteral("超级列表框%1").arg(page + 1));
        list->setAccessibleName(PageName(page));
        list->setTitleColumn(kFilmTitle);
        if (page == kWatchlistPage)
            list->header()->moveSection(kFilmAdded, kFilmRating);  // title, rating, date
        else
            list->setColumnOrder(kFilmNumber, ColumnOrder::SiteOrder);
        list->setColumnOrder(kFilmRating, ColumnOrder::Number);
        tabs_->addPage(list, PageName(page));
        lists_[page] = list;
        // Each page remembers its sort under its own key: hot, new, search or watchlist.
        RememberListSort(list, QString::fromLatin1(kListNames[page]));
    }

    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("编辑框_筛选"));
    filter_->setAccessibleName(QStringLiteral("筛选"));
    filter_->setPlaceholderText(QStringLiteral("筛选当前列表：片名中的词"));
    filter_->setToolTip(WithShortcut(QStringLiteral("筛选当前列表"), keys::kFilter));
    filter_->setClearButtonEnabled(true);
    // It stays hidden until showFilter; setTopBar reserves 26 px above the pages for it, and
    // showFilter and clearFilter call relayout after showing or hiding it.
    filter_->hide();
    tabs_->setTopBar(filter_, 26);

    menu_ = new QMenu(QStringLiteral("菜单"), this);
    menu_->setObjectName(QStringLiteral("菜单"));
    menu_->addAction(QStringLiteral("BT下载"), this, &MainWindow::openFilm);
    watchlistAction_ = menu_->addAction(QStringLiteral("加入想看"), this, &MainWindow::toggleWatchlist);
    watchlistAction_->setObjectName(QStringLiteral("想看"));
    menu_->addAction(QStringLiteral("下载记录"), this, [] { OpenDownloadsWindow(); })
        ->setObjectName(QStringLiteral("下载记录"));
    QAction* refreshAction = menu_->addAction(QStringLiteral("刷新列表"), this, &MainWindow::refresh);
    refreshAction->setObjectName(QStringLiteral("刷新列表"));
    // Also a key of the window, not only of the open menu.
    refreshAction->setShortcut(keys::kRefresh);
    refreshAction->setShortcutContext(Qt::WindowShortcut);
    refreshAction->setToolTip(WithShortcut(refreshAction->text(), keys::kRefresh));
    menu_->setToolTipsVisible(true);
    addAction(refreshAction);

    // Tab order runs close button, search box, search button, tab bar, then the first list.
    setTabOrder(close, search_);
    setTabOrder(search_, searchButton_);
    setTabOrder(searchButton_, tabs_);
    setTabOrder(tabs_, lists_[0]);
}

void MainWindow::connectEvents()
{
    connect(searchButton_, &QPushButton::clicked, this, &MainWindow::search);
    connect(search_, &QLineEdit::returnPressed, this, &MainWindow::search);
    // Jumps to the search box and selects its text, so typing replaces the last search.
    connect(new QShortcut(keys::kSearch, this), &QShortcut::activated, this, [this] {
        search_->setFocus(Qt::ShortcutFocusReason);
        search_->selectAll();
    });
    // Ends the program from any of its windows, like the close button here.
    auto* quit = new QShortcut(keys::kQuit, this);
    quit->setContext(Qt::ApplicationShortcut);
    connect(quit, &QShortcut::activated, this, [] { QCoreApplication::exit(0); });
    connect(new QShortcut(keys::kFilter, this), &QShortcut::activated, this, &MainWindow::showFilter);
    auto* clear = new QShortcut(keys::kClose, filter_);
    // With widget context, Esc clears the filter only while the filter box has focus, and the key
    // stays free elsewhere.
    clear->setContext(Qt::WidgetShortcut);
    connect(clear, &QShortcut::activated, this, &MainWindow::clearFilter);
    connect(filter_, &QLineEdit::textChanged, this, &MainWindow::filterChanged);
    // Switching tabs moves the filter to the list now shown.
    connect(tabs_, &TabControl::currentChanged, this, &MainWindow::filterChanged);
    // Asked for before the first screen was filled: the watchlist shows now.
    connect(tabs_, &TabControl::currentChanged, this, [this](int page) {
        if (page == kWatchlistPage && awaitingHotRows_)
            firstScreenShown();
    });
    for (int page = 0; page < 4; ++page) {
        // The page index is captured so one set of handlers serves all four lists: filtering
        // updates the tab's count, a left click or Enter opens the film, and a right click shows
        // the popup menu.
        connect(lists_[page], &ReportList::shownRowsChanged, this, [this, page] { updateTabText(page); });
        connect(lists_[page], &ReportList::leftClicked, this, [this, page] { listClicked(page); });
        connect(lists_[page], &ReportList::activatedByKey, this, [this, page] { listClicked(page); });
        connect(lists_[page], &ReportList::rightClicked, this, [this, page](QPoint at) { listRightClicked(page, at); });
    }
    // Seen films are drawn so in every list, also those filled before the
    // library was open.
    WindowLibrary& library = Velmora::get().library();
    const auto markSeen = [this] {
        for (ReportList* list : lists_)
            MarkSeenFilmRows(list);
    };
    connect(&library, &WindowLibrary::opened, this, markSeen);
    connect(&library, &WindowLibrary::seenChanged, this, markSeen);
    // These slots on opened run in the order they are connected: seen marks first, then the
    // library lists (deferred while the first screen waits), then the stored home lists.
    connect(&library, &WindowLibrary::opened, this, &MainWindow::fillLibraryLists);
    connect(&library, &WindowLibrary::opened, this, [this] {
        showStoredHomeList(0);
        showStoredHomeList(1);
    });
    connect(&library, &WindowLibrary::watchlistChanged, this, &MainWindow::fillWatchlist);
    connect(&library, &WindowLibrary::searchesChanged, this, &MainWindow::fillSearchHistory);
    // Each right click builds a fresh menu that deletes itself when it is closed.
    connect(search_, &QLineEdit::customContextMenuRequested, this, [this](QPoint at) {
        QMenu* menu = searchBoxMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(search_->mapToGlobal(at));
    });
}

void MainWindow::created()
{
    RowHeightHook& rowHeights = Velmora::get().rowHeightHook();
    for (ReportList* list : lists_)
        rowHeights.setRowHeight(list, 25);
    // The watchlist tab and the search history wait until the hot list has
    // its rows (or the site failed, or a moment passed): the first screen
    // comes first.
    awaitingHotRows_ = true;
    // The wait ends at whichever comes first: this timer, the hot list's rows or failure, or a
    // switch to the watchlist. Later calls to firstScreenShown find nothing pending.
    QTimer::singleShot(kMostFirstScreenWaitMs, this, &MainWindow::firstScreenShown);
    loadHomeLists(HomeListTarget::Both);
    // The library opens on a worker; when it is open already, its lists show now.
    if (Velmora::get().library().isOpen()) {
        showStoredHomeList(0);
        showStoredHomeList(1);
    }
    // With awaitingHotRows_ set, this only flags libraryListsWait_; the lists are filled in
    // firstScreenShown.
    fillLibraryLists();
}

void MainWindow::fillLibraryLists()
{
    // Called from created() and from the library's opened signal; during the wait, both calls land
    // here and become one deferred fill.
    if (awaitingHotRows_) {
        libraryListsWait_ = true;
        return;
    }
    fillWatchlist();
    fillSearchHistory();
}

void MainWindow::firstScreenShown()
{
    awaitingHotRows_ = false;
    // This can run several times (timer, rows, tab switch); only a call that finds
    // libraryListsWait_ set fills the lists.
    if (!libraryListsWait_)
        return;
    libraryListsWait_ = false;
    fillLibraryLists();
}

void MainWindow::showStoredHomeList(int list)
{
    const StoredHomeList& stored = Velmora::get().library().storedHomeList(list);
    ReportList* shown = lists_[list];
    // There is nothing to show when the library kept no load (loadedAt 0) or no rows, or when the
    // site's rows are already in the list, since those always win over stored ones.
    if (stored.loadedAt == 0 || stored.rows.empty() || shown->rowCount() > 0)
        return;
    // A failure already shown in the empty list moves to the stored rows' foot.
    const QString failure = shown->emptyText().section(QLatin1Char('\n'), 0, 0);
    AppendFilmRows(shown, stored.rows);
    std::vector<uint8_t> marks(stored.rows.size());
    // For each row covered by stored.isNew, the mark is the row's current marks plus
    // ListModel::kNew where flagged; the loop stops at the shorter of the two vectors.
    for (size_t row = 0; row < marks.size() && row < stored.isNew.size(); ++row)
        marks[row] = shown->rows().marks(static_cast<int>(row)) | (stored.isNew[row] ? ListModel::kNew : 0);
    shown->setRowMarks(0, marks);
    storedShown_[list] = true;
    storedNote_[list] = QStringLiteral("上次更新 ") +
                        QDateTime::fromSecsSinceEpoch(stored.loadedAt).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    // The note reads "上次更新 yyyy-MM-dd HH:mm", followed by " · " and the failure when one was shown
    // before the stored rows.
    shown->setNoteText(failure.isEmpty() ? storedNote_[list] : storedNote_[list] + QStringLiteral(" · ") + failure);
}

void MainWindow::siteRowsArrive(int list)
{
    // Once the step that writes these rows has run (queued behind it).
    if (list == 0 && awaitingHotRows_)
        QMetaObject::invokeMethod(this, &MainWindow::firstScreenShown, Qt::QueuedConnection);
    // Stored rows are cleared, note and all, only while they are still shown, so the site's rows
    // go into an empty list.
    if (!storedShown_[list])
        return;
    storedShown_[list] = false;
    lists_[list]->deleteAllRows();
    lists_[list]->setNoteText({});
}

void MainWindow::siteFailed(int list, const QString& failure)
{
    if (list == 0 && awaitingHotRows_)
        QMetaObject::invokeMethod(this, &MainWindow::firstScreenShown, Qt::QueuedConnection);
    // With stored rows shown, the failure's first line joins the note and the rows stay; otherwise
    // the whole failure becomes the empty list's text, where showStoredHomeList may pick up its
    // first line later.
    if (storedShown_[list])
        lists_[list]->setNoteText(storedNote_[list] + QStringLiteral(" · ") + failure.section(QLatin1Char('\n'), 0, 0));
    else
        lists_[list]->setEmptyText(failure);
}

void MainWindow::fillWatchlist()
{
    // Read on a worker; the list is replaced whole when the entries arrive.
    Velmora::get().library().readWatchlist(
        [list = QPointer<ReportList>(lists_[kWatchlistPage])](const std::vector<WatchlistEntry>& entries) {
            if (!list)
                return;
            std::vector<std::vector<Text>> rows;
            rows.reserve(entries.size());
            for (const WatchlistEntry& entry : entries)
                rows.push_back({AddedText(entry.addedAt), entry.film.title, entry.film.rating, entry.film.url});
            list->deleteAllRows();
            list->appendRows(rows);
            // The rows are new after each refill, so the seen marks are applied again.
            MarkSeenFilmRows(list);
        });
}

void MainWindow::fillSearchHistory()
{
    Velmora::get().library().readSearches(
        [model = QPointer<QStringListModel>(searches_)](const std::vector<Text>& searches) {
            if (!model)
                return;
            QStringList texts;
            texts.reserve(static_cast<qsizetype>(searches.size()));
            for (const Text& text : searches)
                texts << ToQString(text);
            // The whole list is replaced in the library's order, and the completer's UnsortedModel
            // setting keeps that order.
            model->setStringList(texts);
        });
}

QMenu* MainWindow::searchBoxMenu()
{
    QMenu* menu = search_->createStandardContextMenu();
    menu->addSeparator();
    QAction* clear =
        menu->addAction(QStringLiteral("清除搜索记录"), this, [] { Velmora::get().library().clearSearches(); });
    clear->setObjectName(QStringLiteral("清除搜索记录"));
    // Disabled when the history is empty.
    clear->setEnabled(searches_->rowCount() > 0);
    return menu;
}

void MainWindow::toggleWatchlist()
{
    const std::optional<FilmRow> film = selectedFilm();
    if (!film)
        return;
    WindowLibrary& library = Velmora::get().library();
    const Text id = FilmIdOfUrl(film->url);
    // Membership is decided by the id derived from the film's detail URL, not by its title.
    if (library.inWatchlist(id))
        library.removeFromWatchlist(id);
    else
        library.addToWatchlist({id, film->title, film->rating, film->url});
}

void MainWindow::loadHomeLists(HomeListTarget target)
{
    homeLists_->start(target);
}

int MainWindow::currentPage() const
{
    return tabs_->currentIndex();
}

void MainWindow::setCurrentPage(int page)
{
    tabs_->setCurrentIndex(page);
}

void MainWindow::setSearchProgress(int done, int pages)
{
    searchDone_ = done;
    searchPages_ = pages;
    updateTabText(2);
}

void MainWindow::updateTabText(int page)
{
    QString title = PageName(page);
    // For example, page 2 with 2 of 5 search pages read and a filter showing 3 of 40 rows reads
    // "搜索结果 2/5 3/40".
    if (page == 2 && searchPages_ > 0)
        title += QStringLiteral(" %1/%2").arg(searchDone_).arg(searchPages_);
    const ReportList* list = lists_[page];
    if (list->filtering())
        title += QStringLiteral(" %1/%2").arg(list->shownRowCount()).arg(list->rowCount());
    // The tab text is set only when it changes, so repeated shownRowsChanged signals do no
    // needless updates.
    if (tabs_->tabText(page) != title)
        tabs_->setTabText(page, title);
}

void MainWindow::showFilter()
{
    // The box is shown the first time; later presses only refocus it and select its text.
    if (filter_->isHidden()) {
        filter_->show();
        tabs_->relayout();
    }
    filter_->setFocus(Qt::ShortcutFocusReason);
    filter_->selectAll();
}

void MainWindow::clearFilter()
{
    filter_->clear();
    filter_->hide();
    tabs_->relayout();
    // Focus returns to the current list, so keys keep working there after Esc.
    if (ReportList* list = filmList(currentPage()))
        list->setFocus(Qt::OtherFocusReason);
}

void MainWindow::filterChanged()
{
    // One list at a time is narrowed: the one in view.
    const int page = currentPage();
    // For example, with a filter typed on page 0 and then a switch to page 3, page 0's list is
    // unfiltered and page 3's takes the same text. A currentPage of -1 leaves no list filtered.
    if (filteredPage_ != page && filteredPage_ >= 0)
        lists_[filteredPage_]->setFilterText({});
    filteredPage_ = page;
    if (page >= 0)
        lists_[page]->setFilterText(filter_->text());
}

ReportList* MainWindow::filmList(int page) const
{
    return page >= 0 && page < 4 ? lists_[page] : nullptr;
}

std::optional<FilmRow> MainWindow::selectedFilm() const
{
    const ReportList* list = filmList(currentPage());
    // No list or no selection gives -1, and so no film.
    const int row = list ? list->selectedRow() : -1;
    if (row < 0)
        return std::nullopt;
    const ListModel& films = list->rows();
    return FilmRow{films.cell(row, kFilmTitle), films.cell(row, kFilmRating), films.cell(row, kFilmLink)};
}

Text MainWindow::selectedFilmCell(int column) const
{
    const ReportList* list = filmList(currentPage());
    const int row = list ? list->selectedRow() : -1;
    return row < 0 ? Text() : list->cell(row, column);
}

void MainWindow::search()
{
    // An empty box shows the empty-search notice without blocking and starts nothing.
    if (search_->text().isEmpty()) {
        ShowNotice(kNoticeEmptySearch, false);
        return;
    }
    // The text joins the history before the search starts, and the results tab is shown first.
    Velmora::get().library().addSearch(FromQString(search_->text()));
    setCurrentPage(2);
    searchRun_->start();
}

void MainWindow::openFilm()
{
    OpenFilm();
}

void MainWindow::refresh()
{
    const int page = currentPage();
    // Only the two home pages reload; refresh does nothing on the search results and watchlist
    // pages.
    if (page == 0 || page == 1) {
        siteRowsArrive(page);  // the stored rows go too
        lists_[page]->deleteAllRows();
        // The empty text is cleared so an earlier failure does not stay visible during the reload,
        // and each page reloads only its own target.
        lists_[page]->setEmptyText({});
        loadHomeLists(page == 0 ? HomeListTarget::HotDownloads : HomeListTarget::NewRecommendations);
    }
}

void MainWindow::listClicked(int page)
{
    // A click on an empty list opens nothing.
    if (lists_[page]->rowCount() > 0)
        openFilm();
}

void MainWindow::listRightClicked(int page, QPoint globalPos)
{
    // The hot page shows its menu even when empty; the other pages need rows.
    if (page != 0 && lists_[page]->rowCount() == 0)
        return;
    // The watchlist's command says what it does to the film selected.
    const std::optional<FilmRow> film = selectedFilm();
    const Text id = film ? FilmIdOfUrl(film->url) : Text();
    const WindowLibrary& library = Velmora::get().library();
    watchlistAction_->setText(library.inWatchlist(id) ? QStringLiteral("移出想看") : QStringLiteral("加入想看"));
    // Enabled only when a film is selected and the library keeps records (keeps()).
    watchlistAction_->setEnabled(!id.empty() && library.keeps());
    menu_->popup(globalPos);
}

void MainWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    DockCompanions(this);
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The detail window stays against the right edge.
    DockCompanions(this);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    // Closing the main window ends the program instead of only hiding the window.
    QCoreApplication::exit(0);
}
