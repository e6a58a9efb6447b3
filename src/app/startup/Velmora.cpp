/*
 * Keeps the single application object in the static current_: the constructor registers it and the
 * destructor stops the workers and then clears it. The loaded windows are held through QPointer,
 * so a deleted window reads as null without unregistering. openFile goes to the desktop handler
 * unless a test opener was set.
 */
#include "app/startup/Velmora.h"

#include "app/startup/DesktopOpen.h"

#include "app/windows/DetailWindow.h"
#include "app/windows/MainWindow.h"
#include "app/windows/SubtitleWindow.h"

#include <QDesktopServices>
#include <QUrl>
#include <QtGlobal>

Velmora* Velmora::current_ = nullptr;

Velmora::Velmora()
{
    // A second object would overwrite current_, so it stops the program instead.
    if (current_)
        qFatal("Velmora: a second application object");
    current_ = this;
}

Velmora::~Velmora()
{
    // Runs before any member is destroyed, so no worker step is still running while library_ and
    // the other members go away.
    workers_.stopAll();
    current_ = nullptr;
}

Velmora& Velmora::get()
{
    if (!current_)
        qFatal("Velmora: no application object; make one right after the QApplication");
    return *current_;
}

MainWindow* Velmora::mainWindow() const
{
    return main_.data();
}
void Velmora::setMainWindow(MainWindow* window)
{
    main_ = window;
}
DetailWindow* Velmora::detailWindow() const
{
    return detail_.data();
}
void Velmora::setDetailWindow(DetailWindow* window)
{
    detail_ = window;
}
SubtitleWindow* Velmora::subtitleWindow() const
{
    return subtitle_.data();
}
void Velmora::setSubtitleWindow(SubtitleWindow* window)
{
    subtitle_ = window;
}

void Velmora::openFile(const QString& path, std::function<void(bool opened)> done) const
{
    if (!fileOpener_) {
        OpenWithDesktop(path, std::move(done));
        return;
    }
    // The test opener answers `done` at once and on this thread, where the desktop path may answer
    // later.
    fileOpener_(path);
    if (done)
        done(testOpenerOpens_);
}
