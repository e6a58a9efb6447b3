#include "app/startup/Program.h"

#include "app/startup/QtTranslations.h"

#include "app/startup/Velmora.h"
#include "app/windows/MainWindow.h"
#include "app/windows/PlainMessage.h"
#include "catalogue/ConfigLocation.h"
#include "catalogue/ProgramInfo.h"
#include "catalogue/RunDirectory.h"
#include "catalogue/SiteConfig.h"
#include "demo/DemoSite.h"
#include "library/LibraryLocation.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QPointer>
#include <QStandardPaths>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

// Window placement needs a platform that lets a program place its windows:
// prefer X11 (also through XWayland) unless the user chose a platform.
void PreferPlaceableWindows()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

QStringList Arguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

}  // namespace

bool ShutdownProgram()
{
    Velmora& velmora = Velmora::get();
    const bool workersEnded = velmora.workers().stopAll();
    // Top-level widgets include owned ones (popup menus, dialogs): delete only
    // the windows nobody owns, and skip any that an earlier delete took along.
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->parent())
            windows << window;
    }
    // The loaded film's texts go with the detail window.
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
    velmora.rowHeightHook().releaseRegistry();
    return workersEnded;
}

MainWindow* OpenMainWindow()
{
    auto* window = new MainWindow();
    window->show();
    window->created();
    const QString problem = SiteConfigProblem();
    if (!problem.isEmpty())
        ShowPlainMessage(window, problem);
    return window;
}

int RunProgram(int argc, char** argv)
{
    StartOptions options;
    QString output;
    bool exitNow = false;
    const int parsed = ParseStartOptions(Arguments(argc, argv), options, output, exitNow);
    if (exitNow) {
        std::fputs(output.toLocal8Bit().constData(), parsed == 0 ? stdout : stderr);
        return parsed;
    }

    SetConfigFileOption(options.configFile);

    PreferPlaceableWindows();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmora"));
    QApplication::setApplicationVersion(QString::fromLatin1(ProgramVersion()));
    QApplication::setApplicationDisplayName(QStringLiteral("Velmora助手"));
    // Ties the windows to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopId));
    QApplication::setWindowIcon(QIcon::fromTheme(QString::fromLatin1(kDesktopId)));
    InstallQtTranslations(QLocale::system());
    Velmora velmora;

    DemoSite demo;
    if (options.demo) {
        if (!demo.start()) {
            std::fputs("The demo site could not start: no free port on 127.0.0.1.\n", stderr);
            return 1;
        }
        options.given = {demo.host(), demo.host(), demo.host()};
    }
    SetSiteSetup(ResolveSiteHosts(options.given, ConfigFilePath()));
    velmora.setRemembersPlaces(true);
    velmora.setPosterCacheFolder(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                                 QStringLiteral("/posters"));

    // On a worker: the window shows at once, the library's films join it.
    velmora.library().open(ChooseLibraryFile(options.library, options.demo));
    OpenMainWindow();

    const int code = QApplication::exec();
    if (!ShutdownProgram()) {
        // A worker is stuck outside any request; do not wait on it forever.
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
