// What every velmora-cli command gets: the sites, the output form, the two
// streams and the progress line; and the commands themselves, each returning
// the exit status.
#pragma once

#include "catalogue/LoadFailure.h"
#include "catalogue/SiteConfig.h"
#include "library/Library.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <memory>
#include <ostream>
#include <string>

class CliProgress;

// The tool's own texts, in the user's language (CliTranslation.h).
class CliText {
    Q_DECLARE_TR_FUNCTIONS(CliText)
};

// The send command's options: --magnet, --client KIND, --client-url URL,
// --client-user USER.
struct CliSendOptions {
    bool magnet = false;
    QString client, clientUrl, clientUser;  // empty when not given
};

struct CliClientOptions {
    QCommandLineOption magnet{QStringLiteral("magnet")};
    QCommandLineOption client{QStringLiteral("client"), QString(), QStringLiteral("KIND")};
    QCommandLineOption clientUrl{QStringLiteral("client-url"), QString(), QStringLiteral("URL")};
    QCommandLineOption clientUser{QStringLiteral("client-user"), QString(), QStringLiteral("USER")};

    QList<QCommandLineOption> all() const { return {magnet, client, clientUrl, clientUser}; }
    CliSendOptions read(const QCommandLineParser& parser) const
    {
        return {parser.isSet(magnet), parser.value(client), parser.value(clientUrl), parser.value(clientUser)};
    }
};

struct CliContext {
    SiteHosts hosts;
    bool json = false;
    std::string outputFile;  // -o FILE as given (its bytes, UTF-8 or not); empty when not given; "-": the output
    std::ostream& out;
    std::ostream& err;
    CliProgress* progress = nullptr;  // the progress line on `err`; null for none
    bool fields = false;              // detail: its fields as NAME<TAB>VALUE
    bool outIsTerminal = false;       // `out` is a terminal (no file's bytes go there)
    QString libraryFile;              // the user's library: --library, or the default one (the demo's with --demo)
    std::unique_ptr<Library> openedLibrary;
    bool unpack = false;        // subtitle: unpack the saved archive (--unpack)
    std::string unpackFolder;   // -d DIR as given; empty: beside the archive
    std::string video;          // --video FILE as given; empty: no video
    bool keepEncoding = false;  // --keep-encoding: subtitles keep their bytes
    CliSendOptions send;        // send: the client options

    // Shows the progress line (when there is one).
    void showProgress(const QString& text);
    // The error stream, the progress line taken away first.
    std::ostream& error();
    // The library, opened at the first call; what it has to tell (a file
    // moved aside, a file that cannot be used) goes to the error stream.
    Library& library();
    // Writes what the library has to tell since the last call, if anything.
    void tellLibrary();
};

// A command-line word as the bytes the system gave (a path, UTF-8 or not).
std::string CliArgumentBytes(const QString& text);

// A command-line argument (UTF-8) as GBK text.
Text FromArgument(const QString& argument);

// Writes the reason to the error stream, its control characters escaped as in
// TSV (a site names the host it redirects to); returns the site-failure status.
int CliFail(CliContext& c, const LoadFailure& why);

// Writes "cannot write FILE: REASON" (the -o file as given, the system's
// reason) to the error stream; returns the local-file status.
int CliFileFail(CliContext& c, const std::string& reason);

// Writes a downloaded file's bytes where -o says: to the output with "-"
// (then prints nothing else), else to the file, then its name and size as a
// row. Returns the exit status.
int CliSaveDownload(CliContext& c, const Bytes& bytes);

// For "-o -": false, after a usage message, when the output is a terminal.
bool CliOutputTakesBytes(CliContext& c, const char* command);

// The commands; `args` are the words after the command's name.
int HomeCommand(CliContext& c, const QStringList& args);
int SearchCommand(CliContext& c, const QStringList& args);
int DetailCommand(CliContext& c, const QStringList& args);
int TorrentCommand(CliContext& c, const QStringList& args);
int MagnetCommand(CliContext& c, const QStringList& args);
int SubtitlesCommand(CliContext& c, const QStringList& args);
int SubtitleCommand(CliContext& c, const QStringList& args);
int ReviewsCommand(CliContext& c, const QStringList& args);
int WatchlistCommand(CliContext& c, const QStringList& args);
int HistoryCommand(CliContext& c, const QStringList& args);
int DownloadsCommand(CliContext& c, const QStringList& args);

// Records a file saved with -o (not "-") in the library's downloads.
void CliRecordDownload(CliContext& c, DownloadKind kind, const Text& filmId, const Text& itemId);
int UnpackCommand(CliContext& c, const QStringList& args);

// Unpacks the subtitles of the archive at `archive` as the context's options
// say (-d, --video, --keep-encoding), prints a row per file written and tells
// every subtitle not written with its reason. Returns the exit status: found
// when every subtitle was written, nothing found when the archive holds none,
// else the local-file status.
int CliUnpack(CliContext& c, const std::string& archive);
int SendCommand(CliContext& c, const QStringList& args);
