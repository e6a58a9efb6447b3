// Answers the modal windows a step opens, one handler per window in the order
// they appear (file dialogs, confirmations, notices). A modal window that
// finds no handler left is closed and counted as unexpected, so a test never
// hangs on it.
#pragma once

#include "app/windows/NoticeWindow.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <deque>
#include <functional>
#include <ostream>
#include <utility>
#include <vector>

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& texts, std::ostream* out)
{
    *out << '{' << texts.join(QStringLiteral(", ")).toStdString() << '}';
}

class ModalAnswers {
public:
    using Handler = std::function<void(QWidget*)>;

    ModalAnswers()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(10);
    }
    ModalAnswers& then(Handler handler)
    {
        handlers_.push_back(std::move(handler));
        return *this;
    }

    int answered() const { return answered_; }
    int unexpected() const { return unexpected_; }
    bool done() const { return handlers_.empty(); }

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // A window already answered may be active again for a moment (a file
        // dialog after its confirmation closed, before it closes itself).
        for (const QPointer<QWidget>& seen : seen_) {
            if (seen.data() == modal)
                return;
        }
        seen_.push_back(modal);
        if (handlers_.empty()) {
            ++unexpected_;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
            return;
        }
        Handler handler = std::move(handlers_.front());
        handlers_.pop_front();
        ++answered_;
        // Run outside this timer's slot: a handler may open a nested modal
        // window (a confirmation), and the timer must keep polling meanwhile.
        QTimer::singleShot(0, modal, [handler, modal] { handler(modal); });
    }

    QTimer timer_;
    std::deque<Handler> handlers_;
    std::vector<QPointer<QWidget>> seen_;
    int answered_ = 0;
    int unexpected_ = 0;
};

// What the save dialog offered when it appeared.
struct DialogOffer {
    bool seen = false;
    QString folder;    // the folder it opened on
    QString fileName;  // the name in its file-name box
    QString filter;
    QString suffix;
    bool saveStyle = false;
};

// Records the offer, then confirms `path` (an empty path cancels).
inline ModalAnswers::Handler AnswerFileDialog(DialogOffer* offer, QString path)
{
    return [offer, path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        if (offer) {
            offer->seen = true;
            offer->folder = dialog->directory().absolutePath();
            if (auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                offer->fileName = nameBox->text();
            offer->filter = dialog->selectedNameFilter();
            offer->suffix = dialog->defaultSuffix();
            offer->saveStyle = dialog->acceptMode() == QFileDialog::AcceptSave;
        }
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        // Typed into the name box, as a user does (selectFile leaves a focused
        // box alone).
        if (auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            nameBox->setText(path);
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, as the Save button does
    };
}

// Answers "replace the existing file?" with yes.
inline ModalAnswers::Handler ConfirmReplace()
{
    return [](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->button(QMessageBox::Yes))
            box->button(QMessageBox::Yes)->click();
        else
            modal->close();
    };
}

// Records a notice's text, reason and modality, then presses "确定".
struct NoticeSeen {
    QString text;
    QString reason;  // the failure's reason below the text; empty when none
    bool modal = false;
};
inline ModalAnswers::Handler AnswerNotice(NoticeSeen* seen)
{
    return [seen](QWidget* modal) {
        if (auto* notice = qobject_cast<NoticeWindow*>(modal)) {
            seen->text = notice->text();
            seen->reason = notice->reason();
            seen->modal = notice->isModal();
            notice->findChild<QPushButton*>(QStringLiteral("超级按钮1"))->click();
        } else {
            modal->close();
        }
    };
}
