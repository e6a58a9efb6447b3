// The save dialog of the downloads (通用对话框1): Qt's own file dialog, the
// same on every desktop and drivable by tests, made anew for each question so
// two downloads never share one and none outlives its question. Window
// thread only.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

struct SaveFileQuestion {
    QString title;          // the dialog's caption
    QString filter;         // "BT文件(*.torrent)": the description|pattern form's filter
    QString defaultSuffix;  // "torrent": added when the name the user gives ends in none of `suffixes`
    QString fileName;       // proposed name
    QString folder;         // folder the dialog opens in
    QStringList suffixes;   // the endings a chosen name may have; empty: defaultSuffix alone
};

// Asks modally over `parent`; the chosen path, or empty when the user
// cancelled (or the dialog went with its window). The chosen name always ends
// in "." + one of the question's suffixes, in any letter case: the dialog adds
// the default suffix to any other name ("The.Matrix" becomes
// "The.Matrix.torrent") before it asks whether an existing file may be
// replaced, so the file replaced is the one the user was asked about. A
// confirmed dialog keeps its folder as the last one used (SaveFolder).
QString AskFileToSave(QWidget* parent, const SaveFileQuestion& question);

// `path` when its name ends in "." + `suffix` (in any letter case); else the
// path with a final "." + one of `replaced` swapped for it, or with it added:
// ("a.rar", "zip", {"rar"}) gives "a.zip", ("a.b", "zip") "a.b.zip".
QString PathWithSuffix(const QString& path, const QString& suffix, const QStringList& replaced = {});

// The folder the save dialogs open in: the folder the user last confirmed a
// save dialog in (kept in config.ini, AskFileToSave writes it) while it
// exists; else the user's desktop folder; without one
// (or with a desktop that is the home folder itself), the download folder,
// made when missing. Never the home folder itself, which holds the user's
// settings.
QString SaveFolder();
