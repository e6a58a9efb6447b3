// velmora-cli: the catalogue, its search, a film's details, a torrent's
// download and magnet link, subtitles and reviews from a terminal or a
// script, over the same loaders as the windows.
//
//   velmora-cli [options] home
//   velmora-cli [options] search TEXT
//   velmora-cli [options] detail ID|URL
//   velmora-cli [options] torrent ID UHASH -o FILE
//   velmora-cli [options] magnet ID UHASH
//   velmora-cli [options] subtitles TITLE
//   velmora-cli [options] subtitle PAGE-ID -o FILE [--unpack]
//   velmora-cli [options] reviews FILM-ID
//   velmora-cli [options] unpack ARCHIVE [-d DIR] [--video FILE] [--keep-encoding]
//
// Output is UTF-8: tab-separated values under a header line, or JSON Lines
// with --json; a file name given with -o is printed as given, and "-o -"
// writes the file itself to the output. The tool's own messages are in the
// language the translator installed (CliTranslation.h) gives; without one,
// English. Exit status: 0
// something was found, 1 the site answered but nothing was found, 2 a usage
// error or a settings file that cannot be used (nothing is requested then),
// 3 a site failure, 4 a local file that cannot be written (the reason on the
// error stream).
#pragma once

#include <ostream>
#include <string>
#include <vector>

enum CliExit : int {
    kCliFound = 0,
    kCliNothingFound = 1,
    kCliUsage = 2,
    kCliSiteFailure = 3,
    kCliFileError = 4,
};

// What the tool's two streams are connected to.
struct CliTerminal {
    bool err = false;  // the error stream is a terminal: a progress line shows there
    bool out = false;  // the output is a terminal: no file's bytes are written there
    int columns = 0;   // the error terminal's width; 0 when unknown
};

// Runs one command. `arguments` are the command line's words as the system
// gave them (argv, any bytes); `arguments[0]` is the program. A file named
// with -o keeps its bytes, UTF-8 or not. Needs a QCoreApplication only for
// --demo.
int RunCli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
           const CliTerminal& terminal = {});
