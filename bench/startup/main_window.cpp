// bench_startup's program side: the program's start-up steps (application,
// site hosts, the library opened, MainWindow shown, its creation steps) with
// the catalogue at --host=HOST:PORT, linking what the program links. Reports
// when the hot list has painted holding at least 60 rows (ShownReport.h):
//   (default)       rows the site sent;
//   --wait=stored   rows the library kept from the last run, shown before the
//                   site's answer ("上次更新 …" beneath them).
// --library=FILE opens FILE as the user's library, as the program does with
// --library; without it the program runs as if it had none (nothing opened).
#include "ShownReport.h"

#include "app/lists/ReportList.h"
#include "app/startup/Velmora.h"
#include "app/windows/MainWindow.h"

// Where the site configuration lives has moved within the tree; this builds
// against either layout.
#if __has_include("catalogue/SiteConfig.h")
#include "catalogue/SiteConfig.h"
#else
#include "app/SiteConfig.h"
#endif

#include <cstring>

int main(int argc, char** argv)
{
    const startup::Clock::time_point entered = startup::Clock::now();
    Text host;
    QString library;
    bool stored = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--host=", 7) == 0)
            host = argv[i] + 7;
        else if (std::strncmp(argv[i], "--library=", 10) == 0)
            library = QString::fromLocal8Bit(argv[i] + 10);
        else if (std::strcmp(argv[i], "--wait=stored") == 0)
            stored = true;
    }
    QApplication app(argc, argv);
    Velmora velmora;
    const startup::Clock::time_point appMade = startup::Clock::now();
    SetSiteHosts({host, host, host});
    if (!library.isEmpty())
        velmora.library().open(library);

    auto* window = new MainWindow;
    ReportList* hot = window->filmList(0);
    // The stored rows carry the note of when they were loaded; the site's
    // rows replace them and clear it.
    const auto storedShown = [hot] {
        return hot->noteText().startsWith(QStringLiteral("上次更新"));
    };
    startup::ShownReport report(
        entered, appMade, [hot, stored, storedShown] { return hot->rowCount() >= 60 && storedShown() == stored; },
        [hot] { return hot->rowCount(); });
    window->show();
    window->created();
    report.watch(hot->viewport());
    return QApplication::exec();
}
