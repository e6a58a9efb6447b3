#include "demo/DemoSite.h"

#include <QFile>

// The resources of a static library are registered only when asked for.
static void RegisterDemoResources()
{
    Q_INIT_RESOURCE(site);
}

Bytes DemoFile(const Text& path)
{
    static const bool registered = (RegisterDemoResources(), true);
    (void)registered;
    if (path.empty() || path.find("..") != Text::npos)
        return {};
    QFile file(QStringLiteral(":/demo/site/") + QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}
