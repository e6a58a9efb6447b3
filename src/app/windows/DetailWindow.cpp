/*
 * Builds and drives the film detail window from widgets at fixed geometry, tied to Anchors so they
 * move or grow with the window, plus a torrent list with a popup menu and four runs it owns for
 * the network work. Every torrent command checks torrentCommandsEnabled, so the list's double
 * click, Enter, menu entries and the send button obey the same switch as 下载BT, which showLoading
 * turns off. The window registers itself with Velmora on construction and unregisters in
 * closeEvent, which also cancels each run. LoadDetailWindow shows it before created() loads the
 * selected film and docks it.
 */
#include "app/windows/DetailWindow.h"

#include "app/GbkQt.h"
#include "app/lists/FilmRows.h"
#include "app/lists/ReportList.h"
#include "app/runs/ClientSendRun.h"
#include "app/runs/FilmDetailRun.h"
#include "app/runs/MagnetRun.h"
#include "app/runs/TorrentDownloadRun.h"
#include "app/startup/RememberedPlaces.h"
#include "app/startup/SettingsFile.h"
#include "app/startup/Velmora.h"
#include "app/windows/Anchors.h"
#include "app/windows/Caption.h"
#include "app/windows/ClientSecretPrompt.h"
#include "app/windows/ClientSettingsDialog.h"
#include "app/windows/CloseButton.h"
#include "app/windows/MainWindow.h"
#include "app/windows/NamedButton.h"
#include "app/windows/NoticeWindow.h"
#include "app/windows/PlainMessage.h"
#include "app/windows/ReviewWindow.h"
#include "app/windows/SaveFileDialog.h"
#include "app/windows/SavedFileNote.h"
#include "app/windows/SubtitleWindow.h"
#include "app/windows/TitleStrip.h"
#include "app/windows/WatchlistButton.h"
#include "app/windows/WindowKeys.h"
#include "app/windows/WindowPlace.h"
#include "catalogue/TorrentDownload.h"
#include "library/FilmId.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

DetailWindow::DetailWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DetailWindow"));
    setWindowTitle(QStringLiteral("Velmora助手 - 影片详情"));
    // Closing frees the window and the runs parented to it, so any pointer kept to it must be
    // dropped at close, as closeEvent does for Velmora's.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(560, 652);
    move(50, 50);
    detailRun_ = new FilmDetailRun(this);
    downloadRun_ = new TorrentDownloadRun(this);
    magnetRun_ = new MagnetRun(this);
    sendRun_ = new ClientSendRun(this);
    buildLayout();
    connectEvents();
    // Its place is MainWindow's right edge; only its size is its own.
    RememberWindowSize(this, QStringLiteral("detail"), false);
    // Registered before created() runs, so Velmora::detailWindow() already answers while the first
    // film loads.
    Velmora::get().setDetailWindow(this);
}

// The runs go with the window and end their requests.
DetailWindow::~DetailWindow() = default;

void DetailWindow::closeEvent(QCloseEvent* event)
{
    // Gone for the rest of the program at once: the runs' requests end now,
    // and a film opened before the deferred delete gets a new window.
    detailRun_->cancel();
    downloadRun_->cancel();
    magnetRun_->cancel();
    sendRun_->cancel();
    Velmora& velmora = Velmora::get();
    // Cleared only while still registered as this window, so a newer window that took its place
    // stays registered.
    if (velmora.detailWindow() == this)
        velmora.setDetailWindow(nullptr);
    event->accept();
}

void DetailWindow::buildLayout()
{
    auto* hint = new QLabel(QStringLiteral("双击下载BT文件"), this);
    hint->setObjectName(QStringLiteral("透明标签1"));
    hint->setGeometry(16, 1, 320, 24);

    auto* anchors = new Anchors(this);
    auto* close = new CloseButton(this);
    // Placed for the 560-pixel starting width: 539 + 13 leaves 8 px to the right edge, a gap that
    // kMoveRight keeps as the window widens.
    close->setGeometry(539, 6, 13, 13);
    anchors->add(close, kMoveRight);
    close->setToolTip(WithShortcut(close->text(), keys::kClose));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    CloseOnEscape(this);

    QLabel* strip = CreateTitleStrip(this, QStringLiteral("图片框2"), QRect(8, 24, 544, 56));
    anchors->add(strip, kGrowWidth);

    titleLine_ = new QLabel(strip);
    titleLine_->setObjectName(QStringLiteral("透明标签2"));
    titleLine_->setGeometry(8, 12, 528, 31);
    anchors->add(titleLine_, kGrowWidth);
    // Page text, never markup.
    titleLine_->setTextFormat(Qt::PlainText);
    titleLine_->setStyleSheet(QStringLiteral("color: white; font-size: 15px; font-weight: bold;"));

    poster_ = new QLabel(this);
    poster_->setObjectName(QStringLiteral("图片框1"));
    poster_->setGeometry(8, 89, 100, 139);
    poster_->setAlignment(Qt::AlignCenter);
    poster_->setAccessibleName(QStringLiteral("海报"));
    poster_->setStyleSheet(QStringLiteral("#图片框1 { background: #e8e8e8; }"));

    detailText_ = new QPlainTextEdit(this);
    detailText_->setObjectName(QStringLiteral("编辑框1"));
    detailText_->setGeometry(118, 89, 434, 139);
    anchors->add(detailText_, kGrowWidth);
    detailText_->setReadOnly(true);
    // Read-only, yet the caret is placed and the text can be selected and copied.
    detailText_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    detailText_->setAccessibleName(QStringLiteral("影片详情"));

    torrents_ = new ReportList(TorrentListLayout(), this);
    torrents_->setObjectName(QStringLiteral("超级列表框_下载列表"));
    torrents_->setGeometry(8, 239, 544, 366);
    torrents_->setAccessibleName(QStringLiteral("BT文件列表"));
    torrents_->setTitleColumn(kTorrentTitle);
    torrents_->fitColumnToList(kTorrentTitle);
    anchors->add(torrents_, kGrowWidth | kGrowHeight);
    // The number column sorts in the site's order, and the size column sorts numerically by the
    // values of kTorrentBytes rather than by the size text.
    torrents_->setColumnOrder(kTorrentNumber, ColumnOrder::SiteOrder);
    torrents_->setColumnOrder(kTorrentSize, ColumnOrder::Number, kTorrentBytes);
    RememberListSort(torrents_, QStringLiteral("torrents"));
    torrentMenu_ = new QMenu(QStringLiteral("菜单"), this);
    torrentMenu_->setObjectName(QStringLiteral("菜单_下载列表"));
    magnetAction_ = torrentMenu_->addAction(QStringLiteral("复制磁力链接"), this, &DetailWindow::copyMagnetLink);
    magnetAction_->setObjectName(QStringLiteral("复制磁力链接"));
    sendAction_ = torrentMenu_->addAction(QStringLiteral("发送到客户端"), this, &DetailWindow::sendTorrent);
    sendAction_->setObjectName(QStringLiteral("发送到客户端"));
    sendMagnetAction_ =
        torrentMenu_->addAction(QStringLiteral("发送磁力链接到客户端"), this, &DetailWindow::sendMagnetLink);
    sendMagnetAction_->setObjectName(QStringLiteral("发送磁力链接到客户端"));
    torrentMenu_->addSeparator();
    torrentMenu_->addAction(QStringLiteral("发送到…"), this, &DetailWindow::openClientSettings)
        ->setObjectName(QStringLiteral("发送到…"));

    // Over the bottom of the list, once a torrent was saved.
    savedNote_ = new SavedFileNote(this);
    // 577 + 28 = 605, the list's bottom edge (239 + 366), so the note covers the list's last 28
    // px.
    savedNote_->setGeometry(8, 577, 544, 28);

    download_ = NewButton("超级按钮_下载", "下载BT", {8, 616, 72, 26}, this);
    subtitles_ = NewButton("超级按钮_下载字幕", "下载字幕", {104, 616, 72, 26}, this);
    reviews_ = NewButton("超级按钮_豆瓣评价", "豆瓣评论", {200, 616, 72, 26}, this);

    openBox_ = new QCheckBox(QStringLiteral("下载并打开"), this);
    openBox_->setObjectName(QStringLiteral("选择框1"));
    openBox_->setGeometry(296, 616, 120, 26);
    // These keep their distance from the bottom edge as the window grows in height, and their x
    // positions stay.
    for (QWidget* below : std::initializer_list<QWidget*>{download_, subtitles_, reviews_, openBox_})
        anchors->add(below, kMoveDown);
    // Right of the layout's own commands, which keep their places.
    send_ = NewButton("超级按钮_发送", "发送到客户端", {440, 616, 112, 26}, this);
    anchors->add(send_, kMoveDown | kMoveRight);
    // Above the title strip, beside the close button: it belongs to the film.
    watch_ = new WatchlistButton(this);
    watch_->setGeometry(448, 1, 80, 22);
    anchors->add(watch_, kMoveRight);

    setTabOrder(close, detailText_);
    setTabOrder(detailText_, torrents_);
    setTabOrder(torrents_, download_);
    setTabOrder(download_, subtitles_);
    setTabOrder(subtitles_, reviews_);
    setTabOrder(reviews_, openBox_);
    setTabOrder(openBox_, send_);
}

void DetailWindow::connectEvents()
{
    connect(download_, &QPushButton::clicked, this, &DetailWindow::downloadTorrent);
    connect(send_, &QPushButton::clicked, this, &DetailWindow::sendTorrent);
    // The double click and Enter share downloadTorrent with the button, so the enabled check there
    // covers all three.
    connect(torrents_, &ReportList::doubleClicked, this, &DetailWindow::downloadTorrent);
    connect(torrents_, &ReportList::activatedByKey, this, &DetailWindow::downloadTorrent);
    connect(torrents_, &ReportList::rightClicked, this, [this](QPoint at) {
        // An empty list, including one showing "正在载入…" after showLoading, gets no menu.
        if (torrents_->rowCount() > 0)
            torrentMenu_->popup(at);
    });
    connect(subtitles_, &QPushButton::clicked, this, &DetailWindow::subtitleCheck);
    connect(&Velmora::get().library(), &WindowLibrary::downloadsChanged, this,
            [this] { MarkDownloadedTorrentRows(torrents_); });
    connect(reviews_, &QPushButton::clicked, this, &DetailWindow::openReviews);
    // Only the user's clicks write the setting; creation ticking the box does not.
    connect(openBox_, &QCheckBox::clicked, this, [this](bool ticked) {
        QString error;
        if (WriteDownloadAndOpen(ticked, error))
            return;
        // Not saved: the box shows what the file still says.
        openBox_->setChecked(DownloadAndOpenIsOn());
        ShowPlainMessage(this, QStringLiteral("设置未保存：") + error);
    });
}

void DetailWindow::created()
{
    loadSelectedFilm();
    // Docks by the same rule as DockCompanions. Without a main window it stays at (50, 50) from
    // the constructor.
    if (const MainWindow* main = Velmora::get().mainWindow()) {
        SetWindowLeft(this, WindowLeft(main) + WindowWidth(main));
        SetWindowTop(this, WindowTop(main));
    }
    if (DownloadAndOpenIsOn())
        openBox_->setChecked(true);
    showSendChoice();
}

void DetailWindow::loadFilm(const Text& filmUrl)
{
    detailRun_->start(filmUrl);
}

void DetailWindow::loadSelectedFilm()
{
    const MainWindow* main = Velmora::get().mainWindow();
    // Without a main window or a selected film the row is default, and its empty url goes to the
    // watchlist button and on to loadFilm.
    const FilmRow film = main ? main->selectedFilm().value_or(FilmRow()) : FilmRow();
    watch_->setFilm({FilmIdOfUrl(film.url), film.title, film.rating, film.url});
    loadFilm(film.url);
}

bool DetailWindow::torrentDownloadRunning() const
{
    return downloadRun_->running();
}

bool DetailWindow::magnetLinkRunning() const
{
    return magnetRun_->running();
}

void DetailWindow::showLoading()
{
    torrents_->deleteAllRows();
    torrents_->setEmptyText(QStringLiteral("正在载入…"));
    poster_->clear();
    setTorrentCommandsEnabled(false);
}

void DetailWindow::setTorrentCommandsEnabled(bool enabled)
{
    download_->setEnabled(enabled);
    magnetAction_->setEnabled(enabled);
    send_->setEnabled(enabled);
    sendAction_->setEnabled(enabled);
    sendMagnetAction_->setEnabled(enabled);
}

bool DetailWindow::torrentCommandsEnabled() const
{
    // The download button's state stands for all five commands, since setTorrentCommandsEnabled
    // always sets them together.
    return download_->isEnabled();
}

void DetailWindow::downloadTorrent()
{
    // The double click and Enter obey the button: no rows of a film still loading.
    if (torrentCommandsEnabled())
        downloadRun_->start();
}

void DetailWindow::copyMagnetLink()
{
    if (torrentCommandsEnabled())
        magnetRun_->start();
}

bool DetailWindow::clientSendRunning() const
{
    return sendRun_->running();
}

void DetailWindow::sendTorrent()
{
    if (torrentCommandsEnabled())
        sendRun_->start(false);
}

void DetailWindow::sendMagnetLink()
{
    if (torrentCommandsEnabled())
        sendRun_->start(true);
}

void DetailWindow::sendSavedTorrent(const Bytes& torrent)
{
    // Not gated by torrentCommandsEnabled, since it sends bytes already saved rather than a list
    // row.
    sendRun_->sendSaved(torrent);
}

bool DetailWindow::openClientSettings()
{
    // exec runs a nested event loop in which this window can be closed and deleted. The QPointer
    // is then null, so showSendChoice is skipped and the result is false even after OK.
    const QPointer<DetailWindow> self(this);
    ClientSettingsDialog dialog(this);
    const bool chosen = dialog.exec() == QDialog::Accepted;
    if (self)
        showSendChoice();
    return chosen && self;
}

void DetailWindow::showSendChoice()
{
    openBox_->setText(ChosenClient() ? QStringLiteral("下载后发送") : QStringLiteral("下载并打开"));
}

void DetailWindow::setPoster(const QByteArray& bytes)
{
    QImage picture;
    // Empty bytes skip decoding. Either way a failed load leaves a null image, which
    // setPosterImage turns into an empty poster.
    if (!bytes.isEmpty())
        picture.loadFromData(bytes);
    setPosterImage(picture);
}

void DetailWindow::setPosterImage(const QImage& picture)
{
    if (picture.isNull()) {
        poster_->clear();
        return;
    }
    // Scaled to the label keeping its aspect ratio: a 200x300 image in the 100x139 label becomes
    // about 93x139.
    poster_->setPixmap(
        QPixmap::fromImage(picture.scaled(poster_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

std::optional<TorrentRow> DetailWindow::selectedTorrent() const
{
    const int row = torrents_->selectedRow();
    if (row < 0)
        return std::nullopt;
    const ListModel& torrents = torrents_->rows();
    return TorrentRow{torrents.cell(row, kTorrentTitle), torrents.cell(row, kTorrentId),
                      torrents.cell(row, kTorrentUhash)};
}

std::optional<TorrentRow> DetailWindow::torrentToFetch() const
{
    std::optional<TorrentRow> torrent = selectedTorrent();
    if (!torrent) {
        ShowNotice(kNoticeSelectTorrent, true);
        return std::nullopt;
    }
    // A selected row may still not be a torrent, and IsTorrentRow judges it from the id and uhash
    // before any fetch starts.
    if (!IsTorrentRow(torrent->id, torrent->uhash)) {
        ShowNotice(kNoticeNotATorrent, true);
        return std::nullopt;
    }
    return torrent;
}

QString DetailWindow::askTorrentFile(const QString& fileName, const QString& folder)
{
    // "BT文件(*.torrent)|*.torrent" in the layout's description|pattern form.
    return AskFileToSave(this, {QStringLiteral("保存BT文件"), QStringLiteral("BT文件(*.torrent)"),
                                QStringLiteral("torrent"), fileName, folder});
}

void DetailWindow::subtitleCheck()
{
    if (RegionHasSubtitles(loadedFilm_.region))
        OpenSubtitleWindow();
    else
        ShowNotice(kNoticeNoSubtitleNeeded, true);
}

void DetailWindow::openReviews()
{
    // The reviews get the loaded film's first torrent link and whatever text the title line shows
    // now.
    OpenReviewWindow(loadedFilm_.firstTorrentLink, titleLine_->text());
}

void DetailWindow::setFilmCaption(const QString& film)
{
    const QString name = CaptionText(film);
    // When CaptionText yields an empty name, the constructor's title is restored.
    setWindowTitle(name.isEmpty() ? QStringLiteral("Velmora助手 - 影片详情") : name + QStringLiteral(" - 影片详情"));
}

DetailWindow* LoadDetailWindow()
{
    auto* window = new DetailWindow();
    window->show();
    // Shown before created(), so the docking there moves a window already on screen.
    window->created();
    return window;
}

bool RegionHasSubtitles(const Text& region)
{
    if (region.empty())
        return false;
    for (const char* name : {"中国大陆", "中国香港", "中国台湾", "中国", "大陆", "香港", "台湾"}) {
        // Compared after conversion to GBK, and only exact matches count, so a name not in the
        // list, such as "美国", returns true.
        if (region == Gbk(name))
            return false;
    }
    return true;
}
