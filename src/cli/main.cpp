#include "cli/Cli.h"

#include <QCoreApplication>

#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-cli"));
    // The words as the system gave them: a file name keeps its bytes.
    const std::vector<std::string> arguments(argv, argv + argc);
    return RunCli(arguments, std::cout, std::cerr, isatty(STDERR_FILENO) != 0);
}
