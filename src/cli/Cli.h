// velmora-cli: the catalogue, its search, a film's details and a torrent's
// download from a terminal or a script, over the same loaders as the windows.
//
//   velmora-cli [options] home
//   velmora-cli [options] search TEXT
//   velmora-cli [options] detail ID|URL
//   velmora-cli [options] torrent ID UHASH -o FILE
//
// Output is UTF-8: tab-separated values under a header line, or JSON Lines
// with --json. Exit status: 0 something was found, 1 the site answered but
// nothing was found, 2 a usage error or a settings file that cannot be used
// (nothing is requested then), 3 a site failure (the reason on the error
// stream).
#pragma once

#include <QStringList>

#include <ostream>

enum CliExit : int { kCliFound = 0, kCliNothingFound = 1, kCliUsage = 2, kCliSiteFailure = 3 };

// Runs one command. `arguments[0]` is the program. `progress` says whether
// progress lines may be written to `err` (it is a terminal). Needs a
// QCoreApplication only for --demo.
int RunCli(const QStringList& arguments, std::ostream& out, std::ostream& err, bool progress);
