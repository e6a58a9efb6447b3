/*
 * Shows the download records as a four-column report list, filled asynchronously by reload()
 * through the library's readDownloads and replaced whole each time. The constructor builds the
 * list, wires double click and Enter to openFolder, and loads once. OpenDownloadsWindow reuses any
 * open instance by reloading and raising it, so it makes a new window only when none is open. The
 * hidden path column holds the raw path bytes, which PathOf decodes both for the file-name
 * fallback and for the folder to open.
 */
#include "app/windows/DownloadsWindow.h"

#include "app/GbkQt.h"
#include "app/lists/ReportList.h"
#include "app/startup/Velmora.h"
#include "app/windows/WindowKeys.h"
#include "catalogue/pages/PlainTitle.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QVBoxLayout>

namespace {

Text TimeText(std::int64_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString();
}

QString PathOf(const std::string& bytes)
{
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

}  // namespace

DownloadsWindow::DownloadsWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("DownloadsWindow"));
    setWindowTitle(QStringLiteral("下载记录"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(560, 360);
    list_ = new ReportList({{"时间", 110}, {"影片", 150}, {"文件", 270}, {"路径", 0}}, this);
    list_->setObjectName(QStringLiteral("超级列表框_下载记录"));
    list_->setAccessibleName(QStringLiteral("下载记录"));
    list_->setToolTipColumn(kDownloadItem);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(list_);
    connect(list_, &ReportList::doubleClicked, this, &DownloadsWindow::openFolder);
    connect(list_, &ReportList::activatedByKey, this, &DownloadsWindow::openFolder);
    CloseOnEscape(this);
    reload();
}

void DownloadsWindow::reload()
{
    Velmora::get().library().readDownloads(
        [list = QPointer<ReportList>(list_)](const std::vector<DownloadRecord>& records) {
            if (!list)
                return;
            std::vector<std::vector<Text>> rows;
            rows.reserve(records.size());
            for (const DownloadRecord& record : records) {
                // The file's own name where no title was kept.
                const Text item = record.itemTitle.empty() ? FromQString(QFileInfo(PathOf(record.path)).fileName())
                                                           : record.itemTitle;
                rows.push_back({TimeText(record.savedAt), PlainTitle(record.filmTitle), PlainTitle(item), record.path});
            }
            list->deleteAllRows();
            list->appendRows(rows);
            if (rows.empty())
                list->setEmptyText(QStringLiteral("还没有下载过文件"));
        });
}

void DownloadsWindow::openFolder()
{
    const int row = list_->selectedRow();
    if (row < 0)
        return;
    // absolutePath drops the file name, so the folder holding the file is opened rather than the
    // file itself.
    Velmora::get().openFile(QFileInfo(PathOf(list_->cell(row, kDownloadPath))).absolutePath());
}

DownloadsWindow* OpenDownloadsWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* open = qobject_cast<DownloadsWindow*>(window)) {
            open->reload();
            open->raise();
            open->activateWindow();
            return open;
        }
    }
    // With no parent this is a top-level window, and WA_DeleteOnClose frees it when it is closed.
    auto* window = new DownloadsWindow;
    window->show();
    return window;
}
