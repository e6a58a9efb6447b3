/*
 * Shows the subtitle entries of one archive and writes the chosen ones out through an UnpackRun, a
 * child of the window. start() asks the run for a listing, and showListing fills the list and
 * keeps the entries in subtitles_. Each row stores its entry's index, so checkedEntries can map
 * checked rows back to entries. Both buttons turn the checked entries into UnpackItems; unpack()
 * asks about each existing target, hands the items to the run, and showReport writes the outcome
 * into the result label. Modal helpers and callers use QPointer checks because the window can be
 * closed and deleted while a nested dialog waits.
 */
#include "app/windows/UnpackWindow.h"

#include "app/runs/UnpackRun.h"
#include "app/windows/NamedButton.h"
#include "app/windows/WindowKeys.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QTreeWidget>

namespace {

// Short language tag for the list's second column; Unknown gives an empty cell.
QString LanguageWords(SubtitleLanguage language)
{
    switch (language) {
    case SubtitleLanguage::Simplified: return QStringLiteral("简体");
    case SubtitleLanguage::Traditional: return QStringLiteral("繁体");
    case SubtitleLanguage::English: return QStringLiteral("英文");
    case SubtitleLanguage::Bilingual: return QStringLiteral("双语");
    case SubtitleLanguage::Unknown: break;
    }
    return {};
}

// Reason shown for an entry that is not unpacked, both in the list's note column and in the
// report; None gives empty text, so usable rows show no note.
QString RefusalWords(EntryRefusal refusal)
{
    switch (refusal) {
    case EntryRefusal::AbsolutePath: return QStringLiteral("绝对路径，不解压");
    case EntryRefusal::ParentStep: return QStringLiteral("路径通向文件夹之外，不解压");
    case EntryRefusal::Link: return QStringLiteral("是链接，不解压");
    case EntryRefusal::Device: return QStringLiteral("是设备或管道，不解压");
    case EntryRefusal::Encrypted: return QStringLiteral("已加密（需要密码），不解压");
    case EntryRefusal::TooLarge: return QStringLiteral("大于 64 MiB，不解压");
    case EntryRefusal::NoName: return QStringLiteral("名称无法作为文件名，不解压");
    case EntryRefusal::None: break;
    }
    return {};
}

// One line for the archive-level fault of a listing or an unpacking. The entry name comes from the
// archive, so it passes through ShownArchiveName. Cancelled and None give empty text.
QString FaultWords(const ArchiveProblem& problem)
{
    const QString entry = ShownArchiveName(problem.entry);
    switch (problem.fault) {
    case ArchiveFault::CannotOpen:
        return QStringLiteral("无法读取压缩包：%1").arg(QString::fromLocal8Bit(problem.detail));
    case ArchiveFault::NotAnArchive: return QStringLiteral("这不是能读取的压缩包（RAR、ZIP、7z、tar）");
    case ArchiveFault::Damaged:
        return entry.isEmpty() ? QStringLiteral("压缩包已损坏") : QStringLiteral("压缩包在“%1”处损坏").arg(entry);
    case ArchiveFault::TooManyEntries: return QStringLiteral("压缩包的条目过多");
    case ArchiveFault::EntryTooLarge: return QStringLiteral("在“%1”处停止：解压后超过 64 MiB（压缩炸弹）").arg(entry);
    case ArchiveFault::TotalTooLarge:
        return QStringLiteral("在“%1”处停止：压缩包解压后超过 256 MiB（压缩炸弹）").arg(entry);
    case ArchiveFault::RatioTooHigh:
        return QStringLiteral("在“%1”处停止：解压后超过压缩大小的 200 倍（压缩炸弹）").arg(entry);
    case ArchiveFault::Changed: return QStringLiteral("压缩包在读取时被改动");
    case ArchiveFault::Cancelled:
    case ArchiveFault::None: break;
    }
    return {};
}

// Paths cross to the archive code as the bytes QFile::encodeName gives for the file system, not as
// UTF-8. QtPath turns such bytes back into a QString.
std::string SystemPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

QString QtPath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// Each row keeps the index of its entry in subtitles_ under this role.
constexpr int kEntryRole = Qt::UserRole;

// A file that exists, asked for modally over `parent`; empty when cancelled
// or when the dialog went with its window.
QString AskExistingFile(QWidget* parent, const char* name, const QString& title, const QString& folder,
                        const QString& filter)
{
    // The dialog is held by a QPointer because exec() runs a nested event loop. If the parent is
    // deleted meanwhile, the dialog goes with it and the pointer turns null; this is checked right
    // after exec().
    QPointer<QFileDialog> dialog = new QFileDialog(parent, title, folder, filter);
    dialog->setObjectName(QString::fromUtf8(name));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setModal(true);
    const bool confirmed = dialog->exec() == QDialog::Accepted;
    if (!dialog)
        return {};
    const QStringList chosen = dialog->selectedFiles();
    // The selection is copied out first. The dialog is then deleted here rather than left to its
    // parent, so repeated asks do not pile up hidden children.
    delete dialog.data();
    // An accepted dialog with no selection also gives an empty string.
    return confirmed && !chosen.isEmpty() ? chosen.first() : QString();
}

// Yes or no, modally over `parent`; no when the question went with its window.
bool AskYes(QWidget* parent, const QString& question)
{
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Question, QStringLiteral("解压字幕"), question,
                                                QMessageBox::Yes | QMessageBox::No, parent);
    // No is the default, so pressing Enter does not replace a file.
    box->setDefaultButton(QMessageBox::No);
    // Plain text, because the question holds a name taken from the archive.
    box->setTextFormat(Qt::PlainText);
    const int answer = box->exec();
    if (!box)
        return false;
    delete box.data();
    return answer == QMessageBox::Yes;
}

}  // namespace

QString ShownArchiveName(const std::string& utf8)
{
    QString shown;
    for (const QChar c : QString::fromUtf8(utf8)) {
        const char16_t u = c.unicode();
        if (u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069))
            continue;
        shown += (u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0x2028 || u == 0x2029) ? QChar(u' ') : c;
    }
    return shown;
}

UnpackWindow::UnpackWindow(const QString& archivePath, QWidget* parent) : QWidget(parent), archivePath_(archivePath)
{
    setObjectName(QStringLiteral("UnpackWindow"));
    // The window deletes itself when closed, so every callback and nested dialog below must cope
    // with it disappearing.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("解压字幕"));
    resize(600, 330);
    run_ = new UnpackRun(this);

    archiveLabel_ = new QLabel(this);
    archiveLabel_->setObjectName(QStringLiteral("透明标签_压缩包"));
    archiveLabel_->setTextFormat(Qt::PlainText);
    archiveLabel_->setGeometry(8, 4, 584, 24);
    // The label shows only the file name; the full path is in the tooltip.
    archiveLabel_->setText(QStringLiteral("压缩包：") + QFileInfo(archivePath).fileName());
    // A path is text, never markup: a file may be named "<b>…".
    archiveLabel_->setToolTip(QStringLiteral("<p style='white-space:pre'>%1</p>").arg(archivePath.toHtmlEscaped()));

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("超级列表框_字幕文件"));
    list_->setGeometry(8, 30, 584, 200);
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels(
        {QStringLiteral("文件"), QStringLiteral("语言"), QStringLiteral("大小"), QStringLiteral("说明")});
    list_->setColumnWidth(0, 300);
    list_->setColumnWidth(1, 50);
    list_->setColumnWidth(2, 80);

    convert_ = new QCheckBox(QStringLiteral("转换为 UTF-8"), this);
    convert_->setObjectName(QStringLiteral("选择框_转换编码"));
    convert_->setToolTip(QStringLiteral("把 GBK、Big5、UTF-16 的字幕写成各种播放器都能读的 UTF-8"));
    convert_->setChecked(true);
    convert_->setGeometry(8, 236, 140, 26);
    beside_ = NewButton("超级按钮_解压", "解压到压缩包旁", {300, 236, 120, 26}, this);
    video_ = NewButton("超级按钮_为视频命名", "为视频命名…", {426, 236, 96, 26}, this);
    close_ = NewButton("超级按钮_关闭", "关闭", {528, 236, 64, 26}, this);

    result_ = new QLabel(this);
    result_->setObjectName(QStringLiteral("透明标签_结果"));
    result_->setTextFormat(Qt::PlainText);
    result_->setWordWrap(true);
    result_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    result_->setGeometry(8, 266, 584, 60);

    connect(beside_, &QPushButton::clicked, this, &UnpackWindow::unpackBeside);
    connect(video_, &QPushButton::clicked, this, &UnpackWindow::unpackForVideo);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    CloseOnEscape(this);
    // Starts busy with subtitles_ empty, so both buttons stay off until showListing finds entries.
    setBusy(true);
}

// The run goes with the window and stops its work.
UnpackWindow::~UnpackWindow() = default;

QString UnpackWindow::resultText() const
{
    return result_->text();
}

bool UnpackWindow::busy() const
{
    return run_->running();
}

void UnpackWindow::setBusy(bool busy)
{
    // A button is on only when no run is working and there is at least one subtitle entry.
    beside_->setEnabled(!busy && !subtitles_.empty());
    video_->setEnabled(!busy && !subtitles_.empty());
}

void UnpackWindow::start()
{
    result_->setText(QStringLiteral("正在读取压缩包…"));
    run_->list(SystemPath(archivePath_), [this](const ArchiveListing& listing) { showListing(listing); });
}

void UnpackWindow::showListing(const ArchiveListing& listing)
{
    // subtitles_ is replaced before the rows are rebuilt, so the indexes stored below point into
    // the new vector.
    subtitles_ = SubtitleEntries(listing);
    list_->clear();
    const QLocale locale;
    for (size_t i = 0; i < subtitles_.size(); ++i) {
        const ArchiveEntry& entry = subtitles_[i];
        auto* item = new QTreeWidgetItem(list_);
        item->setText(0, ShownArchiveName(entry.name));
        item->setText(1, LanguageWords(entry.language));
        // A negative size means unknown and leaves the cell empty. Otherwise the size is formatted
        // in the user's locale, e.g. 2048 as "2.00 KiB".
        item->setText(2, entry.size >= 0 ? locale.formattedDataSize(entry.size) : QString());
        item->setText(3, RefusalWords(entry.refusal));
        item->setData(0, kEntryRole, static_cast<int>(i));
        const bool usable = entry.refusal == EntryRefusal::None;
        // A refused entry gets no flags, so it cannot be checked, selected or used. It also starts
        // unchecked, so checkedEntries never returns it.
        item->setFlags(usable ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable : Qt::NoItemFlags);
        item->setCheckState(0, usable ? Qt::Checked : Qt::Unchecked);
    }
    QString text;
    // A fault takes precedence over the "no subtitles" message; with entries and no fault, the
    // label is cleared.
    if (listing.problem.failed())
        text = FaultWords(listing.problem);
    else if (subtitles_.empty())
        text = QStringLiteral("压缩包里没有字幕文件");
    result_->setText(text);
    setBusy(false);
}

std::vector<ArchiveEntry> UnpackWindow::checkedEntries() const
{
    std::vector<ArchiveEntry> chosen;
    for (int row = 0; row < list_->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = list_->topLevelItem(row);
        if (item->checkState(0) == Qt::Checked)
            chosen.push_back(subtitles_.at(static_cast<size_t>(item->data(0, kEntryRole).toInt())));
    }
    return chosen;
}

void UnpackWindow::unpackBeside()
{
    const std::vector<ArchiveEntry> chosen = checkedEntries();
    if (chosen.empty()) {
        result_->setText(QStringLiteral("请先勾选要解压的字幕"));
        return;
    }
    // Targets go in the archive's own folder.
    unpack(PlanUnpack(chosen, SystemPath(QFileInfo(archivePath_).absolutePath())));
}

void UnpackWindow::unpackForVideo()
{
    const std::vector<ArchiveEntry> chosen = checkedEntries();
    if (chosen.empty()) {
        result_->setText(QStringLiteral("请先勾选要解压的字幕"));
        return;
    }
    // The file dialog's nested loop may close and delete the window; self tells whether the window
    // still exists afterwards.
    const QPointer<UnpackWindow> self(this);
    const QString video = AskExistingFile(
        this, "对话框_视频", QStringLiteral("为视频命名"), QFileInfo(archivePath_).absolutePath(),
        QStringLiteral("视频文件(*.mkv *.mp4 *.avi *.rmvb *.rm *.ts *.m2ts *.mov *.wmv *.flv *.webm);;所有文件(*)"));
    if (!self || video.isEmpty())
        return;
    unpack(PlanUnpackForVideo(chosen, SystemPath(video)));
}

void UnpackWindow::unpack(std::vector<UnpackItem> items)
{
    // A call while a run is working does nothing, even when reached other than by the disabled
    // buttons.
    if (busy())
        return;
    const QPointer<UnpackWindow> self(this);
    for (UnpackItem& item : items) {
        // Only targets already present are asked about; each answer is stored in the item's
        // mayReplace for the run.
        if (!UnpackTargetExists(item))
            continue;
        const bool replace =
            AskYes(this, QStringLiteral("“%1”已存在，要替换它吗？").arg(ShownArchiveName(item.fileName)));
        // The window may have been closed during the question, and then nothing after this may
        // touch it.
        if (!self)
            return;
        item.mayReplace = replace;
    }
    result_->setText(QStringLiteral("正在解压…"));
    setBusy(true);
    // The flag passed is !isChecked(), so it is true when conversion is off.
    run_->unpack(SystemPath(archivePath_), std::move(items), !convert_->isChecked(),
                 [this](const UnpackReport& report) { showReport(report); });
}

void UnpackWindow::showReport(const UnpackReport& report)
{
    QStringList written, notWritten;
    // Sorts each file into written or not written; NotReached files appear in neither list.
    for (const UnpackedFile& file : report.files) {
        // The shown name is the last path part of the written file, decoded back from the system
        // encoding.
        const QString name = ShownArchiveName(QFileInfo(QtPath(file.path)).fileName().toStdString());
        const QString entry = ShownArchiveName(file.entryName);
        switch (file.outcome) {
        case UnpackOutcome::Written:
            written << (file.converted
                            ? QStringLiteral("%1（由 %2 转为 UTF-8）").arg(name, QString::fromStdString(file.encoding))
                            : name);
            break;
        case UnpackOutcome::Exists: notWritten << QStringLiteral("“%1”已存在，未替换").arg(name); break;
        case UnpackOutcome::Refused:
            notWritten << QStringLiteral("“%1”%2").arg(entry, RefusalWords(file.refusal));
            break;
        case UnpackOutcome::WriteFailed:
            notWritten << QStringLiteral("无法写入“%1”：%2").arg(name, QString::fromLocal8Bit(file.detail));
            break;
        case UnpackOutcome::NotReached: break;
        }
    }
    // Written files come first as one line joined with "、", then the archive fault, then one line
    // per file not written. For example, two written files and one that already existed give two
    // lines.
    QStringList lines;
    if (!written.isEmpty())
        lines << QStringLiteral("已解压：") + written.join(QStringLiteral("、"));
    if (report.problem.failed())
        lines << FaultWords(report.problem);
    lines << notWritten;
    // If nothing else was said, e.g. every file was NotReached with no fault, the fallback line is
    // shown.
    if (lines.isEmpty())
        lines << QStringLiteral("没有解压任何文件");
    result_->setText(lines.join(QLatin1Char('\n')));
    setBusy(false);
}

UnpackWindow* OpenUnpackWindow(const QString& archivePath)
{
    // No parent, so the window is top level; WA_DeleteOnClose ends its life when it is closed.
    auto* window = new UnpackWindow(archivePath);
    window->show();
    window->start();
    return window;
}

QString AskArchiveToUnpack(QWidget* parent, const QString& folder)
{
    return AskExistingFile(
        parent, "对话框_压缩包", QStringLiteral("解压字幕包"), folder,
        QStringLiteral("压缩文件(*.rar *.zip *.7z *.tar *.tar.gz *.tgz *.tar.xz *.tar.bz2);;所有文件(*)"));
}
