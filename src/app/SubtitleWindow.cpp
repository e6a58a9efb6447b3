/*
 * Lists the subtitles found for the film selected in MainWindow and downloads the chosen one into
 * an archive file, with the search and each download on worker threads. The workers reach the
 * window only through ports that hold a QPointer to it and the worker's cancel token. They hop to
 * the window thread with OnWindowThread for every touch of the list, dialog or notices, and a
 * cancelled token makes each such step do nothing. The window keeps both tokens, cancels them when
 * it closes or is destroyed, and re-enables its download button once a download's worker reports
 * back; g_loaded tracks the window that OpenSubtitleWindow treats as open.
 */
#include "app/SubtitleWindow.h"

#include "app/Companions.h"
#include "app/GbkQt.h"
#include "app/MainWindow.h"
#include "app/NoticeWindow.h"
#include "app/ReportList.h"
#include "app/SaveFileDialog.h"
#include "app/RowHeightHook.h"
#include "app/WindowKeys.h"
#include "app/WindowPlace.h"
#include "app/WindowThread.h"
#include "app/Workers.h"
#include "catalogue/SiteConfig.h"
#include "catalogue/TorrentDownload.h"
#include "catalogue/pages/PlainTitle.h"
#include "companions/SubtitleDownload.h"
#include "companions/SubtitleSearch.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace {

// The archives a subtitle comes in; the dialog takes a name ending in any of them.
const QStringList& ArchiveSuffixes()
{
    static const QStringList suffixes{QStringLiteral("rar"), QStringLiteral("zip"), QStringLiteral("7z")};
    return suffixes;
}

bool Cancelled(const std::shared_ptr<FetchCancel>& token)
{
    // A missing token counts as cancelled, so a port without one never touches the window.
    return !token || token->cancelled();
}

// The search's rows and its end, handed to the window on the window thread.
class SearchIntoWindow : public SubtitleSearchPort {
public:
    SearchIntoWindow(QPointer<SubtitleWindow> window, std::shared_ptr<FetchCancel> token)
        : window_(std::move(window)), token_(std::move(token))
    {
    }

    bool addRows(const std::vector<SubtitleRow>& rows) override
    {
        return OnWindowThread(window_, [&](SubtitleWindow* w) {
            if (Cancelled(token_))
                return false;
            ReportList* list = w->list();
            // At most one row more than the list has room for: with room for 2 and a batch of 5, 3
            // rows are copied and the rest are never built.
            const size_t taken = std::min(rows.size(), static_cast<size_t>(list->roomLeft()) + 1);
            std::vector<std::vector<Text>> cells;
            cells.reserve(taken);
            for (size_t i = 0; i < taken; ++i) {
                // Each row has one cell per layout column; the number cell stays empty here, and
                // its column is passed to appendRows instead.
                std::vector<Text> row(SubtitleListLayout().size());
                row[kSubtitleTitle] = rows[i].title;
                row[kSubtitlePageId] = rows[i].pageId;
                row[kSubtitleDownloads] = rows[i].downloads;
                cells.push_back(std::move(row));
            }
            return list->appendRows(cells, kSubtitleNumber);
        });
    }

    void nothingFound(const LoadFailure& why) override
    {
        OnWindowThread(window_, [&](SubtitleWindow* w) {
            if (Cancelled(token_))
                return;
            // A failed load shows its description; a search that simply found nothing shows the
            // fixed message.
            w->list()->setEmptyText(why.failed() ? ToQString(DescribeLoadFailure(why))
                                                 : QStringLiteral("当前影片无可用字幕下载"));
            if (w->list()->rowCount() == 0)
                ShowNotice(kNoticeNoSubtitles, true);
        });
    }

private:
    QPointer<SubtitleWindow> window_;
    std::shared_ptr<FetchCancel> token_;
};

// One download's dialog, file and notices, for a window that may close meanwhile.
class DownloadIntoFile : public SubtitleDownloadPort {
public:
    DownloadIntoFile(QPointer<SubtitleWindow> window, std::shared_ptr<FetchCancel> token, QString proposedName)
        : window_(std::move(window)), token_(std::move(token)), proposedName_(std::move(proposedName))
    {
    }

    bool chooseTarget() override
    {
        // The folder is read on the worker, before the hop to the window thread.
        const QString folder = SaveFolder();
        path_ = OnWindowThread(window_, [&](SubtitleWindow* w) {
            return Cancelled(token_) ? QString() : w->askArchiveFile(proposedName_, folder);
        });
        // An empty path, whether from a cancelled dialog or from a token that is already
        // cancelled, is reported as no target.
        return !path_.isEmpty();
    }

    // The archive's type is known only now: the chosen name gets its real
    // extension ("a.rar" for a ZIP becomes "a.zip"). A name so changed that
    // is taken already is asked about again, so no file is replaced that the
    // user was not asked about.
    void save(const Bytes& archive) override
    {
        if (Cancelled(token_))
            return;
        const QString suffix = QString::fromStdString(SubtitleArchiveExtension(archive));
        QString target = PathWithSuffix(path_, suffix, ArchiveSuffixes());
        const QFileInfo taken(target);
        // A dangling symbolic link counts as taken too, since exists() follows the link and is
        // false for it; an unchanged name was already confirmed in the first dialog.
        if (target != path_ && (taken.exists() || taken.isSymLink())) {
            target = OnWindowThread(window_, [&](SubtitleWindow* w) {
                // The second dialog proposes the renamed file in the same folder with the known
                // suffix; cancelling it writes nothing.
                return Cancelled(token_) ? QString() : w->askArchiveFile(taken.fileName(), taken.path(), suffix);
            });
            if (target.isEmpty())
                return;
        }
        if (!SaveFileWhole(QFile::encodeName(target).toStdString(), archive))
            tell(kNoticeSaveFailed);
    }

    void failed(const LoadFailure&) override { tell(kNoticeSubtitleFailed); }

private:
    void tell(int kind)
    {
        OnWindowThread(window_, [&](SubtitleWindow*) {
            if (!Cancelled(token_))
                ShowNotice(kind, true);
        });
    }

    QPointer<SubtitleWindow> window_;
    std::shared_ptr<FetchCancel> token_;
    QString proposedName_;
    QString path_;
};

// A QPointer, so it reads null by itself once the loaded window is deleted.
QPointer<SubtitleWindow> g_loaded;

QPushButton* NewButton(const char* name, const char* text, QRect place, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QString::fromUtf8(name));
    button->setGeometry(place);
    return button;
}

} // namespace

const std::vector<ListColumn>& SubtitleListLayout()
{
    // The order must match SubtitleListColumns, whose values index these entries; the page id
    // column has width 0.
    static const std::vector<ListColumn> columns = {
        {"序号", 40},
        {"标题", 570},
        {"URL", 0},
        {"下载次数", 60},
    };
    return columns;
}

SubtitleWindow::SubtitleWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SubtitleWindow"));
    // Closing therefore deletes the window, so workers hold it only through QPointers that go null
    // when it goes.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(713, 241);
    move(50, 50);
    buildLayout();
    g_loaded = this;
    RegisterSubtitleWindow(this);
}

SubtitleWindow::~SubtitleWindow()
{
    // For a window deleted without a close event, the workers are cancelled here as well.
    if (search_)
        search_->cancel();
    if (downloadRunning_)
        downloadRunning_->cancel();
}

SubtitleWindow* SubtitleWindow::loaded()
{
    return g_loaded.data();
}

void SubtitleWindow::buildLayout()
{
    list_ = new ReportList(SubtitleListLayout(), this);
    list_->setObjectName(QStringLiteral("超级列表框1"));
    list_->setGeometry(8, 8, 696, 192);
    list_->setAccessibleName(QStringLiteral("字幕列表"));
    list_->setTitleColumn(kSubtitleTitle);

    hint_ = new QLabel(QStringLiteral("双击下载对应字幕"), this);
    hint_->setObjectName(QStringLiteral("透明标签1"));
    hint_->setGeometry(352, 204, 152, 32);
    hint_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    hint_->setStyleSheet(QStringLiteral("color: #666666;"));

    download_ = NewButton("超级按钮_下载字幕", "下载选中", {528, 208, 72, 26}, this);
    close_ = NewButton("超级按钮_关闭", "关闭", {632, 208, 72, 26}, this);

    setTabOrder(list_, download_);
    setTabOrder(download_, close_);

    connect(list_, &ReportList::doubleClicked, this, &SubtitleWindow::download);
    connect(list_, &ReportList::activatedByKey, this, &SubtitleWindow::download);
    connect(download_, &QPushButton::clicked, this, &SubtitleWindow::download);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    close_->setToolTip(WithShortcut(close_->text(), keys::kClose));
    CloseOnEscape(this);
}

void SubtitleWindow::created()
{
    RowHeightHook::setRowHeight(list_, 25);
    const MainWindow* main = MainWindow::instance();
    if (main) {
        SetWindowLeft(this, WindowLeft(main) + 100);
        SetWindowTop(this, WindowTop(main) + 200);
    }
    // With no MainWindow or no selected film, the search still starts, with an empty title.
    const std::optional<FilmRow> film = main ? main->selectedFilm() : std::nullopt;
    const Text title = film ? film->title : Text();
    // search_ keeps what StartWorker returns for cancelling on close, while the worker's port
    // reads its token from FetchCancelScope::current().
    search_ = StartWorker([window = QPointer<SubtitleWindow>(this), host = SubtitleHost(), title] {
        SearchIntoWindow port(window, FetchCancelScope::current());
        SubtitleSearch(host, title, port);
    });
}

std::optional<SubtitleRow> SubtitleWindow::selectedSubtitle() const
{
    const int row = list_->selectedRow();
    if (row < 0)
        return std::nullopt;
    const ListModel& subtitles = list_->rows();
    // The fields follow SubtitleRow's order: title, page id, download count.
    return SubtitleRow{subtitles.cell(row, kSubtitleTitle), subtitles.cell(row, kSubtitlePageId),
                       subtitles.cell(row, kSubtitleDownloads)};
}

void SubtitleWindow::download()
{
    // A request made while a download runs, or on an empty list, is ignored without a notice.
    if (downloading() || list_->rowCount() == 0)
        return;
    const std::optional<SubtitleRow> subtitle = selectedSubtitle();
    if (!subtitle) {
        ShowNotice(kNoticeSelectSubtitle, true);
        return;
    }
    const Text pageId = subtitle->pageId;
    const QString name = ProposedSubtitleFileName(subtitle->title);
    download_->setEnabled(false);
    downloadRunning_ = StartWorker([window = QPointer<SubtitleWindow>(this), host = SubtitleHost(), pageId, name] {
        {
            DownloadIntoFile port(window, FetchCancelScope::current(), name);
            SubtitleDownload(host, pageId, port);
        }
        // This runs even after a cancelled download, so the button is enabled again and
        // downloading() turns false.
        OnWindowThread(window, [](SubtitleWindow* w) { w->downloadEnded(); });
    });
}

void SubtitleWindow::downloadEnded()
{
    downloadRunning_.reset();
    download_->setEnabled(true);
}

QString SubtitleWindow::askArchiveFile(const QString& fileName, const QString& folder, const QString& suffix)
{
    // "压缩文件(*.rar)|*.rar" in the layout's description|pattern form.
    if (suffix.isEmpty())
        return AskFileToSave(this, {QStringLiteral("保存字幕"), QStringLiteral("压缩文件(*.rar)"), QStringLiteral("rar"),
                                    fileName, folder, ArchiveSuffixes()});
    // Once the type is known, the filter and the default suffix follow it: for "zip" the filter
    // reads "压缩文件(*.zip)".
    return AskFileToSave(this, {QStringLiteral("保存字幕"), QStringLiteral("压缩文件(*.%1)").arg(suffix), suffix,
                                fileName, folder});
}

void SubtitleWindow::closeEvent(QCloseEvent* event)
{
    // The search and download end now; a window opened before the deferred
    // delete is the loaded one.
    if (search_)
        search_->cancel();
    if (downloadRunning_)
        downloadRunning_->cancel();
    // Cleared only when it still points here; accepting the event then lets WA_DeleteOnClose
    // delete the window later.
    if (g_loaded == this)
        g_loaded = nullptr;
    if (LoadedSubtitleWindow() == this)
        RegisterSubtitleWindow(nullptr);
    event->accept();
}

void OpenSubtitleWindow()
{
    // Closing the old window clears the loaded pointer and cancels its workers before the new
    // window registers in its constructor.
    if (SubtitleWindow* open = SubtitleWindow::loaded())
        open->close();
    auto* window = new SubtitleWindow();
    window->show();
    // created() runs after show(), so the placement and the search apply to a window that is
    // already shown.
    window->created();
}

QString ProposedSubtitleFileName(const Text& siteTitle)
{
    // The proposal ends in ".rar" even before the archive's type is known; save() changes the
    // extension once the type is known.
    return ToQString(FileNameOfTitle(siteTitle, "rar"));
}
