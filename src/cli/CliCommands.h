// What every velmora-cli command gets: the sites, the output form and the two
// streams; and the commands themselves, each returning the exit status.
#pragma once

#include "catalogue/LoadFailure.h"
#include "catalogue/SiteConfig.h"

#include <QString>
#include <QStringList>

#include <ostream>
#include <string>

struct CliContext {
    SiteHosts hosts;
    bool json = false;
    std::string outputFile;  // -o FILE as given (its bytes, UTF-8 or not); empty when not given
    std::ostream& out;
    std::ostream& err;
    bool progress = false;  // progress lines may go to `err`
};

// A command-line argument (UTF-8) as GBK text.
Text FromArgument(const QString& argument);

// Writes the reason to the error stream, its control characters escaped as in
// TSV (a site names the host it redirects to); returns the site-failure status.
int CliFail(CliContext& c, const LoadFailure& why);

// Writes "cannot write FILE: REASON" (the -o file as given, the system's
// reason) to the error stream; returns the local-file status.
int CliFileFail(CliContext& c, const std::string& reason);

// The commands; `args` are the words after the command's name.
int HomeCommand(CliContext& c, const QStringList& args);
int SearchCommand(CliContext& c, const QStringList& args);
int DetailCommand(CliContext& c, const QStringList& args);
int TorrentCommand(CliContext& c, const QStringList& args);
int MagnetCommand(CliContext& c, const QStringList& args);
int SubtitlesCommand(CliContext& c, const QStringList& args);
int SubtitleCommand(CliContext& c, const QStringList& args);
int ReviewsCommand(CliContext& c, const QStringList& args);
