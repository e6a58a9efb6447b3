// The three sites the program reads: the catalogue, the subtitle site and the
// review service, each a host name that may carry ":port", reached over plain
// http, or over TLS when written "https://host[:port]".
//
// Where they come from, first found wins per host: the command-line options
// --catalogue-host, --subtitle-host, --review-host (HOST[:PORT]); the keys
// catalogue, subtitle and review of section [sites] in "config.ini" beside the
// program (ConfigLocation.h says which file that is); the defaults below.
// --demo points all three at the built-in demo site.
//
// A value in the file that is not HOST[:PORT] is an error, never a reason to
// fall back to a default: the program then uses no site at all. An empty value
// counts as not set.
//
// The current hosts are set once at start-up (and by tests) and read from any
// thread.
#pragma once

#include "text/Text.h"

#include <QString>
#include <QStringList>

struct SiteHosts {
    Text catalogue;
    Text subtitle;
    Text review;
};

SiteHosts DefaultSiteHosts();
SiteHosts GetSiteHosts();
// Sets the hosts and clears any configuration problem.
void SetSiteHosts(const SiteHosts& hosts);

Text CatalogueHost();
Text SubtitleHost();
Text ReviewHost();

// True for "name" or "name:port" with a port from 1 to 65535: letters,
// digits, '.', '-' and '_' in the name, nothing else; blanks around it are
// ignored. "https://" (any letter case) may come first: the site is then
// reached over TLS (SiteUrl.h). The one check for the options and the file.
bool IsValidHost(const QString& host);

class QCommandLineParser;

// The site options shared by both programs: --demo, --catalogue-host,
// --subtitle-host, --review-host and --config FILE. AddSiteOptions declares
// them on `parser`; after parsing, ReadSiteOptions fills `options` and returns
// false with `error` set for a host that is not HOST[:PORT] or a --config
// that names no file (empty, or a folder).
struct StartOptions;
void AddSiteOptions(QCommandLineParser& parser);
bool ReadSiteOptions(const QCommandLineParser& parser, StartOptions& options, QString& error);

struct StartOptions {
    bool demo = false;
    SiteHosts given;     // hosts named on the command line; empty where not given
    QString configFile;  // --config FILE as given; empty when not given
    QString library;     // the window program's --library FILE as given; empty when not given
};

// Parses the program's arguments (arguments[0] is the program); needs no
// application object. On --help fills `output` with the usage text, which
// names the settings file in use, and on --version with "velmora VERSION";
// both return 0 with `exitNow` set. On a bad option or host fills `output`
// with the error and returns 2 with `exitNow` set; otherwise fills `options`.
int ParseStartOptions(const QStringList& arguments, StartOptions& options, QString& output, bool& exitNow);

// For --help: the settings file the program uses with `configOption`
// (--config, may be empty) and why, with a line on what it holds.
QString SettingsFileHelp(const QString& configOption);

struct SiteSetup {
    SiteHosts hosts;  // all empty when there is a problem
    QString problem;  // for a person, naming the file, section, key and value; empty when fine
};

// The hosts to use: those given, else those of the INI file, else the
// defaults. The file is read only for the hosts not given; one that cannot be
// read, or a value of those that is not HOST[:PORT], is a problem.
SiteSetup ResolveSiteHosts(const SiteHosts& given, const QString& iniPath);

// Makes `setup` the current one. With a problem every host becomes empty, so
// that no request can reach any site, and SiteConfigProblem() says why; it is
// empty while the configuration is good.
void SetSiteSetup(const SiteSetup& setup);
QString SiteConfigProblem();
