// bench_startup's floor: a bare Qt program, one window of MainWindow's size
// holding one empty QTreeWidget, linking nothing but Qt Widgets. Reports when
// the list has painted (ShownReport.h).
#include "ShownReport.h"

#include <QTreeWidget>
#include <QWidget>

int main(int argc, char** argv)
{
    const startup::Clock::time_point entered = startup::Clock::now();
    QApplication app(argc, argv);
    startup::ShownReport report(
        entered, startup::Clock::now(), [] { return true; }, [] { return 0; });

    auto* window = new QWidget;
    window->setFixedSize(320, 652);
    auto* list = new QTreeWidget(window);
    list->setGeometry(10, 120, 300, 500);
    list->setHeaderLabels({QStringLiteral("序号"), QStringLiteral("片名"), QStringLiteral("评分")});
    window->show();
    report.watch(list->viewport());
    return QApplication::exec();
}
