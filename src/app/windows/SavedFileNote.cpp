/*
 * Shows a pale yellow bar with the saved path, a folder button and a dismiss button. showSaved
 * builds the full message and its tooltip and keeps the path and its folder. fitText then elides
 * the message into the label, and every resize repeats that. The folder button passes the kept
 * folder to Velmora's openFile and, when nothing opened it, shows the same path again with a
 * remark.
 */
#include "app/windows/SavedFileNote.h"

#include "app/startup/Velmora.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

SavedFileNote::SavedFileNote(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("提示条_已保存"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("#提示条_已保存 { background: #fff8d8; border: 1px solid #d8c88a; }"));

    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("透明标签_已保存"));
    // A file name made from site text: never markup.
    label_->setTextFormat(Qt::PlainText);
    label_->setMinimumWidth(0);
    // The ignored horizontal size lets the bar shrink below the text's width; fitText supplies
    // text that fits instead.
    label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    openFolder_ = new QPushButton(QStringLiteral("打开文件夹"), this);
    openFolder_->setObjectName(QStringLiteral("按钮_打开文件夹"));
    connect(openFolder_, &QPushButton::clicked, this, [this] {
        // The callback may come after the note is gone, so a guarded pointer is checked; the path
        // is copied at the click, so the remark joins the path that was shown then.
        const QPointer<SavedFileNote> self(this);
        Velmora::get().openFile(folder_, [self, path = path_](bool opened) {
            if (self && !opened)
                self->showSaved(path, QStringLiteral("没有能打开文件夹的程序"));
        });
    });

    auto* dismiss = new QPushButton(QStringLiteral("×"), this);
    dismiss->setObjectName(QStringLiteral("按钮_关闭提示"));
    dismiss->setFixedWidth(24);
    dismiss->setFlat(true);
    dismiss->setToolTip(QStringLiteral("关闭提示"));
    connect(dismiss, &QPushButton::clicked, this, &QWidget::hide);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 2, 0);
    row->setSpacing(4);
    row->addWidget(label_, 1);
    row->addWidget(openFolder_);
    row->addWidget(dismiss);
    hide();
}

void SavedFileNote::showSaved(const QString& path, const QString& remark)
{
    const QString shown = QDir::toNativeSeparators(path);
    text_ = QStringLiteral("已保存：") + shown;
    if (!remark.isEmpty())
        text_ += QStringLiteral("。") + remark;
    path_ = path;
    folder_ = QFileInfo(path).absolutePath();
    // Rich text in a tooltip is escaped, so the path shows as it is.
    setToolTip(QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text_.toHtmlEscaped()));
    show();
    raise();
    fitText();
}

QString SavedFileNote::text() const
{
    return text_;
}

QString SavedFileNote::folder() const
{
    return folder_;
}

void SavedFileNote::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    fitText();
}

void SavedFileNote::fitText()
{
    // The room the layout leaves the label, known before the layout ran.
    const int room = width() - openFolder_->sizeHint().width() - 24 - 16;
    // 24 is the dismiss button's fixed width and 16 the layout's margins (6 + 2) plus its two
    // 4-pixel gaps: a 248-pixel note with an 80-pixel button leaves the label 128 pixels, and
    // never less than 0.
    label_->setText(label_->fontMetrics().elidedText(text_, Qt::ElideMiddle, qMax(0, room)));
}
