/*
 * Sets up Qt and a translation from the system locale, then records whether standard error and
 * standard output are terminals and, for a terminal on standard error, its width. It then hands
 * the raw argument bytes to RunCli and returns its exit code.
 */
#include "cli/Cli.h"
#include "cli/CliTranslation.h"

#include <QCoreApplication>

#include <iostream>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-cli"));
    const CliTranslation translation(QLocale::system());
    CliTerminal terminal;
    terminal.err = isatty(STDERR_FILENO) != 0;
    terminal.out = isatty(STDOUT_FILENO) != 0;
    // The width is read only when standard error is a terminal and the ioctl succeeds; otherwise
    // columns keeps its default.
    winsize size{};
    if (terminal.err && ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0)
        terminal.columns = size.ws_col;
    // The words as the system gave them: a file name keeps its bytes.
    const std::vector<std::string> arguments(argv, argv + argc);
    return RunCli(arguments, std::cout, std::cerr, terminal);
}
