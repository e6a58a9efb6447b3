// The save dialog of the downloads (通用对话框1): Qt's own file dialog, the
// same on every desktop and drivable by tests, made anew for each question so
// two downloads never share one and none outlives its question. Window
// thread only.
#pragma once

#include <QString>

class QWidget;

struct SaveFileQuestion {
    QString title;         // the dialog's caption
    QString filter;        // "BT文件(*.torrent)": the description|pattern form's filter
    QString defaultSuffix; // "torrent": added when the name the user gives has none
    QString fileName;      // proposed name
    QString folder;        // folder the dialog opens in
};

// Asks modally over `parent`; the chosen path, or empty when the user
// cancelled (or the dialog went with its window).
QString AskFileToSave(QWidget* parent, const SaveFileQuestion& question);
