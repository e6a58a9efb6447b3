/*
 * Asks for a save path with a new modal, non-native Qt file dialog, and reads the choice before
 * deleting the dialog.
 */
#include "app/SaveFileDialog.h"

#include <QFileDialog>
#include <QPointer>

QString AskFileToSave(QWidget* parent, const SaveFileQuestion& question)
{
    QPointer<QFileDialog> dialog = new QFileDialog(parent);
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
    // The dialog can be deleted during exec(), for example along with its parent; the QPointer is
    // then null and the answer empty.
    if (!dialog)
        return {};
    const QStringList chosen = dialog->selectedFiles();
    delete dialog.data();
    return confirmed && !chosen.isEmpty() ? chosen.first() : QString();
}
