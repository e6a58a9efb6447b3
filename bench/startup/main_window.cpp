// bench_startup's program side: the program's start-up steps (application,
// site hosts, MainWindow shown, its creation steps) with the catalogue at
// --host=HOST:PORT, linking what the program links. Reports when the hot list
// has painted holding at least 60 rows (ShownReport.h).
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
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--host=", 7) == 0)
            host = argv[i] + 7;
    }
    QApplication app(argc, argv);
    Velmora velmora;
    const startup::Clock::time_point appMade = startup::Clock::now();
    SetSiteHosts({host, host, host});

    auto* window = new MainWindow;
    ReportList* hot = window->filmList(0);
    startup::ShownReport report(
        entered, appMade, [hot] { return hot->rowCount() >= 60; }, [hot] { return hot->rowCount(); });
    window->show();
    window->created();
    report.watch(hot->viewport());
    return QApplication::exec();
}
