// UnpackWindow: the subtitles in one archive, to unpack beside it or beside a
// video under the video's name.
//
// It opens on a saved subtitle archive (SubtitleDownloadRun) or on any
// archive the user picks ("解压字幕包…" of SubtitleWindow) and reads the
// archive's entries on a worker. Its list shows each subtitle entry (name as
// plain text, language hint, size), checked; an entry the program refuses
// (a path out of the folder, a link, a device, an encrypted or oversized
// entry) is shown unchecked and disabled, with its reason. "解压到压缩包旁"
// writes the checked ones beside the archive; "为视频命名…" asks for a
// video and writes them beside it as "<video name>.<language>.<ext>". A file
// of that name already there is replaced only when the user says yes to the
// question about it. "转换为 UTF-8" (on by default) writes text subtitles in
// GBK, GB18030, Big5 or UTF-16 as UTF-8. The unpacking runs on a worker; the
// label at the window's foot then says what was written and why anything was
// not. Closing the window ends its work at once. Window thread only.
#pragma once

#include "subtitles/SubtitleUnpack.h"

#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class UnpackRun;

class UnpackWindow : public QWidget {
    Q_OBJECT
public:
    // `archivePath` as Qt names files.
    explicit UnpackWindow(const QString& archivePath, QWidget* parent = nullptr);
    ~UnpackWindow() override;

    QTreeWidget* list() const { return list_; }            // 超级列表框_字幕文件
    QCheckBox* convertBox() const { return convert_; }     // 选择框_转换编码
    QPushButton* besideButton() const { return beside_; }  // 超级按钮_解压
    QPushButton* videoButton() const { return video_; }    // 超级按钮_为视频命名
    QString resultText() const;                            // 透明标签_结果
    QString archivePath() const { return archivePath_; }
    bool busy() const;

    // Reads the archive's entries (on creation).
    void start();

public slots:
    void unpackBeside();    // "解压到压缩包旁"
    void unpackForVideo();  // "为视频命名…"

private:
    void showListing(const ArchiveListing& listing);
    void showReport(const UnpackReport& report);
    std::vector<ArchiveEntry> checkedEntries() const;
    // Asks about each target already there; then starts the unpacking.
    void unpack(std::vector<UnpackItem> items);
    void setBusy(bool busy);

    QString archivePath_;
    std::vector<ArchiveEntry> subtitles_;
    QLabel* archiveLabel_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QCheckBox* convert_ = nullptr;
    QPushButton* beside_ = nullptr;
    QPushButton* video_ = nullptr;
    QPushButton* close_ = nullptr;
    QLabel* result_ = nullptr;
    UnpackRun* run_ = nullptr;
};

// Opens an unpack window (not modal) on the archive at `archivePath` and
// starts reading it. Window thread.
UnpackWindow* OpenUnpackWindow(const QString& archivePath);

// Asks, modally over `parent`, for an archive to unpack, opening in `folder`;
// empty when the user cancelled.
QString AskArchiveToUnpack(QWidget* parent, const QString& folder);

// A name an archive gives, as a window shows it: control characters as
// spaces, marks that reorder text removed.
QString ShownArchiveName(const std::string& utf8);
