/*
 * Builds the subtitle window's list, hint and buttons, registers it with Velmora as the subtitle
 * window, and wires a double click, Enter and 下载选中 to the download run. OpenSubtitleWindow closes
 * any registered window, shows a new one, then calls created(). created() sets the row height,
 * places the window beside MainWindow and starts the search run on the selected film's title.
 * closeEvent cancels both runs and clears the registration only while it still names this window,
 * since the window deletes itself on close.
 */
#include "app/windows/SubtitleWindow.h"

#include "app/windows/NamedButton.h"
#include "app/windows/SavedFileNote.h"

#include "app/GbkQt.h"
#include "app/lists/ReportList.h"
#include "app/runs/SubtitleDownloadRun.h"
#include "app/runs/SubtitleSearchRun.h"
#include "app/startup/RememberedPlaces.h"
#include "app/startup/Velmora.h"
#include "app/windows/Anchors.h"
#include "app/windows/MainWindow.h"
#include "app/windows/SaveFileDialog.h"
#include "app/windows/UnpackWindow.h"
#include "app/windows/WindowKeys.h"
#include "app/windows/WindowPlace.h"
#include "catalogue/pages/PlainTitle.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

std::vector<ListColumn> SubtitleListLayout()
{
    // Width 0 keeps the page id out of sight, while selectedSubtitle still reads it from the row.
    return {
        {"序号", 40},
        {"标题", 570},
        {"URL", 0},
        {"下载次数", 60},
    };
}

QStringList SubtitleArchiveSuffixes()
{
    return {QStringLiteral("rar"), QStringLiteral("zip"), QStringLiteral("7z")};
}

SubtitleWindow::SubtitleWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SubtitleWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(713, 241);
    move(50, 50);
    searchRun_ = new SubtitleSearchRun(this);
    downloadRun_ = new SubtitleDownloadRun(this);
    buildLayout();
    RememberWindowSize(this, QStringLiteral("subtitles"), false);
    Velmora::get().setSubtitleWindow(this);
}

// The runs go with the window and end their requests.
SubtitleWindow::~SubtitleWindow() = default;

void SubtitleWindow::buildLayout()
{
    list_ = new ReportList(SubtitleListLayout(), this);
    list_->setObjectName(QStringLiteral("超级列表框1"));
    auto* anchors = new Anchors(this);
    list_->setGeometry(8, 8, 696, 192);
    anchors->add(list_, kGrowWidth | kGrowHeight);
    list_->setColumnOrder(kSubtitleNumber, ColumnOrder::SiteOrder);
    list_->setColumnOrder(kSubtitleDownloads, ColumnOrder::Number);
    RememberListSort(list_, QStringLiteral("subtitles"));
    list_->setAccessibleName(QStringLiteral("字幕列表"));
    list_->setTitleColumn(kSubtitleTitle);

    hint_ = new QLabel(QStringLiteral("双击下载对应字幕"), this);
    hint_->setObjectName(QStringLiteral("透明标签1"));
    hint_->setGeometry(352, 204, 152, 32);
    hint_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    hint_->setStyleSheet(QStringLiteral("color: #666666;"));

    download_ = NewButton("超级按钮_下载字幕", "下载选中", {528, 208, 72, 26}, this);

    unpack_ = NewButton("超级按钮_解压字幕包", "解压字幕包…", {8, 208, 88, 26}, this);
    // Left of the hint, once an archive was saved.
    savedNote_ = new SavedFileNote(this);
    savedNote_->setGeometry(100, 207, 248, 28);
    close_ = NewButton("超级按钮_关闭", "关闭", {632, 208, 72, 26}, this);
    // These keep their distance to the right and bottom edges as the window grows; the saved note
    // is not anchored and keeps its place.
    for (QWidget* below : std::initializer_list<QWidget*>{hint_, download_, close_})
        anchors->add(below, kMoveRight | kMoveDown);
    // The unpack button stays at the left edge and only follows the bottom.
    anchors->add(unpack_, kMoveDown);

    setTabOrder(list_, unpack_);
    setTabOrder(unpack_, download_);
    setTabOrder(download_, close_);

    connect(list_, &ReportList::doubleClicked, this, &SubtitleWindow::download);
    connect(list_, &ReportList::activatedByKey, this, &SubtitleWindow::download);
    connect(download_, &QPushButton::clicked, this, &SubtitleWindow::download);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    connect(unpack_, &QPushButton::clicked, this, &SubtitleWindow::unpackArchive);
    close_->setToolTip(WithShortcut(close_->text(), keys::kClose));
    CloseOnEscape(this);
}

void SubtitleWindow::created()
{
    Velmora& velmora = Velmora::get();
    velmora.rowHeightHook().setRowHeight(list_, 25);
    const MainWindow* main = velmora.mainWindow();
    if (main) {
        SetWindowLeft(this, WindowLeft(main) + 100);
        SetWindowTop(this, WindowTop(main) + 200);
    }
    // Without MainWindow or a selected film, the search starts with an empty title.
    const std::optional<FilmRow> film = main ? main->selectedFilm() : std::nullopt;
    searchRun_->start(film ? film->title : Text());
}

bool SubtitleWindow::downloading() const
{
    return downloadRun_->running();
}

std::optional<SubtitleRow> SubtitleWindow::selectedSubtitle() const
{
    const int row = list_->selectedRow();
    // A negative row means no selection; the cells are read by column from the list's model, so
    // the hidden page id comes along.
    if (row < 0)
        return std::nullopt;
    const ListModel& subtitles = list_->rows();
    return SubtitleRow{subtitles.cell(row, kSubtitleTitle), subtitles.cell(row, kSubtitlePageId),
                       subtitles.cell(row, kSubtitleDownloads)};
}

void SubtitleWindow::download()
{
    downloadRun_->start();
}

// An empty suffix means the type is not known yet: a name ending in rar, zip or 7z is kept and any
// other gets .rar, so "Film" becomes "Film.rar".
QString SubtitleWindow::askArchiveFile(const QString& fileName, const QString& folder, const QString& suffix)
{
    // "压缩文件(*.rar)|*.rar" in the layout's description|pattern form.
    if (suffix.isEmpty())
        return AskFileToSave(this, {QStringLiteral("保存字幕"), QStringLiteral("压缩文件(*.rar)"),
                                    QStringLiteral("rar"), fileName, folder, SubtitleArchiveSuffixes()});
    // Once the type is known, only that suffix is accepted, so a name of another type gets it
    // added: "a.zip" with suffix 7z becomes "a.zip.7z".
    return AskFileToSave(
        this, {QStringLiteral("保存字幕"), QStringLiteral("压缩文件(*.%1)").arg(suffix), suffix, fileName, folder});
}

void SubtitleWindow::unpackArchive()
{
    // The file dialog is modal, and the window may be closed and deleted meanwhile; the guard then
    // skips the unpack window.
    const QPointer<SubtitleWindow> self(this);
    const QString archive = AskArchiveToUnpack(this, SaveFolder());
    if (self && !archive.isEmpty())
        OpenUnpackWindow(archive);
}

void SubtitleWindow::closeEvent(QCloseEvent* event)
{
    // The search and download end now; a window opened before the deferred
    // delete is the loaded one.
    searchRun_->cancel();
    downloadRun_->cancel();
    Velmora& velmora = Velmora::get();
    // A newer window may already be registered; clearing the registration then would lose it.
    if (velmora.subtitleWindow() == this)
        velmora.setSubtitleWindow(nullptr);
    event->accept();
}

void OpenSubtitleWindow()
{
    // close() runs the old window's closeEvent, which cancels its runs and clears the registration
    // before the new window registers itself in its constructor.
    if (SubtitleWindow* open = Velmora::get().subtitleWindow())
        open->close();
    auto* window = new SubtitleWindow();
    window->show();
    window->created();
}

QString ProposedSubtitleFileName(const Text& siteTitle)
{
    return ToQString(FileNameOfTitle(siteTitle, "rar"));
}
