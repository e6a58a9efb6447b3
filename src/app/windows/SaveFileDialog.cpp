#include "app/windows/SaveFileDialog.h"

#include "app/startup/SettingsFile.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QStandardPaths>

#include <algorithm>

namespace {

bool EndsInSuffix(const QString& path, const QString& suffix)
{
    return QFileInfo(path).fileName().endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive);
}

// Qt's dialog adds its default suffix only to a name without any dot; this one
// adds it to every name that does not end in an accepted suffix, before Qt's
// own accept() asks about replacing the file.
class SaveDialog : public QFileDialog {
public:
    SaveDialog(QWidget* parent, QStringList suffixes) : QFileDialog(parent), suffixes_(std::move(suffixes)) {}

    void accept() override
    {
        const QStringList chosen = selectedFiles();
        if (chosen.size() == 1 && !QFileInfo(chosen.first()).isDir()) {
            const QString path = chosen.first();
            const bool accepted = std::any_of(suffixes_.begin(), suffixes_.end(),
                                              [&](const QString& suffix) { return EndsInSuffix(path, suffix); });
            if (!accepted)
                setTypedPath(PathWithSuffix(path, defaultSuffix()));
        }
        QFileDialog::accept();
    }

private:
    // What the user typed is read from the name box (selectFile leaves a box
    // that has the focus alone).
    void setTypedPath(const QString& path)
    {
        if (auto* nameBox = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            nameBox->setText(path);
        else
            selectFile(path);
    }

    QStringList suffixes_;
};

}  // namespace

QString AskFileToSave(QWidget* parent, const SaveFileQuestion& question)
{
    const QStringList suffixes = question.suffixes.isEmpty() ? QStringList{question.defaultSuffix} : question.suffixes;
    QPointer<QFileDialog> dialog = new SaveDialog(parent, suffixes);
    dialog->setObjectName(QStringLiteral("通用对话框1"));
    dialog->setWindowTitle(question.title);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(question.filter);
    dialog->setDefaultSuffix(question.defaultSuffix);
    dialog->setModal(true);
    dialog->setDirectory(question.folder);
    dialog->selectFile(question.fileName);
    const bool confirmed = dialog->exec() == QDialog::Accepted;
    if (!dialog)
        return {};
    const QStringList chosen = dialog->selectedFiles();
    delete dialog.data();
    if (!confirmed || chosen.isEmpty())
        return {};
    // The next dialog opens here; a setting that cannot be written is no reason to fail the save.
    WriteLastSaveFolder(QFileInfo(chosen.first()).absolutePath());
    return chosen.first();
}

QString PathWithSuffix(const QString& path, const QString& suffix, const QStringList& replaced)
{
    if (EndsInSuffix(path, suffix))
        return path;
    for (const QString& old : replaced) {
        if (EndsInSuffix(path, old))
            return path.left(path.size() - old.size()) + suffix;
    }
    return path + QLatin1Char('.') + suffix;
}

QString SaveFolder()
{
    const QString last = ReadLastSaveFolder();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString home = QDir(QDir::homePath()).canonicalPath();
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QDir desktopDir(desktop);
    if (!desktop.isEmpty() && desktopDir.exists() && desktopDir.canonicalPath() != home)
        return desktop;
    QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // A session that turned its download folder off names the home folder.
    if (downloads.isEmpty() || QDir(downloads).canonicalPath() == home)
        downloads = QDir(QDir::homePath()).filePath(QStringLiteral("Downloads"));
    QDir().mkpath(downloads);
    return downloads;
}
