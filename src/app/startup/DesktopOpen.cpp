#include "app/startup/DesktopOpen.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace {

// xdg-open's statuses for "no tool found" and "the action failed": no
// program took the file.
bool XdgOpenFailed(int exitCode)
{
    return exitCode == 3 || exitCode == 4;
}

}  // namespace

void OpenWithDesktop(const QString& path, std::function<void(bool opened)> done)
{
    auto report = [done](bool opened) {
        if (done)
            done(opened);
    };
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // The toolkit only says whether it could start xdg-open, not whether a
    // program took the file: xdg-open's status says that.
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!xdgOpen.isEmpty()) {
        auto* process = new QProcess();
        QObject::connect(process, &QProcess::finished, process, [process, report](int code, QProcess::ExitStatus how) {
            report(how == QProcess::NormalExit && !XdgOpenFailed(code));
            process->deleteLater();
        });
        QObject::connect(process, &QProcess::errorOccurred, process, [process, report](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            report(false);
            process->deleteLater();
        });
        process->start(xdgOpen, {path});
        return;
    }
#endif
    const bool opened = QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    // Called back later, as with xdg-open, so callers see one order of events.
    QTimer::singleShot(0, [report, opened] { report(opened); });
}
