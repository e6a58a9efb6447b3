// The three sites the program reads: the catalogue, the subtitle site and the
// review service, each a host name that may carry ":port".
//
// Where they come from, first found wins per host: the command-line options
// --catalogue-host, --subtitle-host, --review-host (HOST[:PORT]); the keys
// catalogue, subtitle and review of section [sites] in "config.ini" beside the
// program (ConfigLocation.h says which file that is); the defaults below.
// --demo points all three at the built-in demo site.
//
// The current hosts are set once at start-up (and by tests) and read from any
// thread.
#pragma once

#include "web/Text.h"

#include <QString>
#include <QStringList>

struct SiteHosts {
    Text catalogue;
    Text subtitle;
    Text review;
};

SiteHosts DefaultSiteHosts();
SiteHosts GetSiteHosts();
void SetSiteHosts(const SiteHosts& hosts);

Text CatalogueHost();
Text SubtitleHost();
Text ReviewHost();

// True for "name" or "name:port" with a port from 1 to 65535: letters,
// digits, '.', '-' and '_' in the name, nothing else.
bool IsValidHost(const QString& host);

// Replaces the hosts that [sites] of the INI file names; others stay.
void ReadSiteHostsFromIni(const QString& iniPath, SiteHosts& hosts);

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
    SiteHosts given;  // hosts named on the command line; empty where not given
    QString configFile;  // --config FILE as given; empty when not given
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

// The hosts to use: those given, else those of the INI file, else the defaults.
SiteHosts ResolveSiteHosts(const SiteHosts& given, const QString& iniPath);
