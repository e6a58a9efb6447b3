#include "cli/Cli.h"

#include <QCoreApplication>

#include <iostream>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-cli"));
    return RunCli(QCoreApplication::arguments(), std::cout, std::cerr, isatty(STDERR_FILENO) != 0);
}
