// Messages of the program's own that do not fit the notice window's fixed
// texts: a settings file that cannot be used, a setting that was not saved.
#pragma once

#include <QString>

class QMessageBox;
class QWidget;

// Window thread. Opens a warning box with `text` over `parent` and returns at
// once; the box blocks only that window and deletes itself when closed. The
// text is shown as plain text, whatever it holds (a file name or value may
// contain '<').
QMessageBox* ShowPlainMessage(QWidget* parent, const QString& text);
