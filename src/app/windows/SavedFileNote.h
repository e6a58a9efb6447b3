// The short message a window shows once a download is saved: where the file
// went, what else the user should know ("没有能打开BT文件的程序"), a button
// "打开文件夹" that opens the file's folder (or says that nothing could), and
// "×" to dismiss it.
//
// Hidden until the first save; each save replaces the message. Window thread
// only.
#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

class SavedFileNote : public QFrame {
    Q_OBJECT
public:
    explicit SavedFileNote(QWidget* parent);

    // Shows "已保存：" + `path`, then "。" + `remark` when one is given. The
    // path is shown as plain text, shortened in its middle when it does not
    // fit (the whole path is the tooltip).
    void showSaved(const QString& path, const QString& remark = {});

    QString text() const;    // the message in full, unshortened
    QString folder() const;  // the saved file's folder
    QPushButton* openFolderButton() const { return openFolder_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitText();

    QLabel* label_;
    QPushButton* openFolder_;
    QString text_;
    QString path_;
    QString folder_;
};
