/*
 * Keeps the three site hosts for the whole process behind one mutex, together with the problem of
 * the last setup. It also parses the start options. Each host is resolved from its option, else
 * from the [sites] section of the settings file, else from the default. A setup with a problem
 * leaves every host empty and keeps the message for SiteConfigProblem. SetSiteHosts clears any
 * problem.
 */
#include "catalogue/SiteConfig.h"

#include "catalogue/ConfigLocation.h"
#include "catalogue/IniFile.h"
#include "catalogue/ProgramInfo.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>

namespace {

// Guards g_hosts and g_problem, which change together.
QMutex g_lock;
// Until a setup is set, readers see the defaults.
SiteHosts g_hosts = DefaultSiteHosts();
QString g_problem;

Text ToHostText(const QString& host)
{
    return host.trimmed().toLower().toStdString();
}

// A value from the file as a message may quote it: characters that do not
// print (controls, direction marks) shown as \uNNNN, a long value cut short.
QString QuotedValue(const QString& value)
{
    // Only the first 80 characters are shown; the ellipsis marks a longer value.
    constexpr int kShown = 80;
    QString shown;
    for (const QChar c : value.left(kShown)) {
        if (!c.isPrint())
            shown += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    if (value.size() > kShown)
        shown += QStringLiteral("…");
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

}  // namespace

SiteHosts DefaultSiteHosts()
{
    return {"www.velmora.net", "www.velmora-zimu.net", "movie.douban.com"};
}

SiteHosts GetSiteHosts()
{
    QMutexLocker lock(&g_lock);
    return g_hosts;
}

void SetSiteHosts(const SiteHosts& hosts)
{
    QMutexLocker lock(&g_lock);
    g_hosts = hosts;
    g_problem.clear();
}

void SetSiteSetup(const SiteSetup& setup)
{
    QMutexLocker lock(&g_lock);
    // While a problem stands, each host reads empty.
    g_hosts = setup.problem.isEmpty() ? setup.hosts : SiteHosts{};
    g_problem = setup.problem;
}

QString SiteConfigProblem()
{
    QMutexLocker lock(&g_lock);
    return g_problem;
}

// Each accessor copies the whole set under the lock and returns one field.
Text CatalogueHost()
{
    return GetSiteHosts().catalogue;
}
Text SubtitleHost()
{
    return GetSiteHosts().subtitle;
}
Text ReviewHost()
{
    return GetSiteHosts().review;
}

bool IsValidHost(const QString& host)
{
    static const QRegularExpression form(
        QStringLiteral("^(?:[Hh][Tt][Tt][Pp][Ss]://)?[A-Za-z0-9._-]+(?::(\\d{1,5}))?$"));
    // Surrounding spaces are trimmed first, so they do not fail the match.
    const QRegularExpressionMatch m = form.match(host.trimmed());
    if (!m.hasMatch())
        return false;
    if (m.capturedLength(1) > 0) {
        const int port = m.captured(1).toInt();
        // Five digits still allow 0 and 99999, so the number is range-checked: "h:0" and "h:70000"
        // fail.
        return port >= 1 && port <= 65535;
    }
    return true;
}

// With exitNow set, the result is the exit code: 2 for a usage error with its message in output, 0
// for help or version. Otherwise the result is 0 and options are filled.
int ParseStartOptions(const QStringList& arguments, StartOptions& options, QString& output, bool& exitNow)
{
    exitNow = false;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Velmora助手: browse the film catalogue, its search, film details and torrents."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Show the version and exit."));
    parser.addOption(help);
    parser.addOption(version);
    AddSiteOptions(parser);
    const QCommandLineOption library(QStringLiteral("library"),
                                     QStringLiteral("Keep the watchlist, seen films, searches and downloads in FILE."),
                                     QStringLiteral("FILE"));
    parser.addOption(library);

    if (!parser.parse(arguments)) {
        // A parse error prints its reason followed by the full help.
        output = parser.errorText() + QStringLiteral("\n\n") + parser.helpText();
        exitNow = true;
        return 2;
    }
    // Help is checked before version, so with both given only the help is printed.
    if (parser.isSet(help)) {
        // The parser runs before the application object exists, so it cannot
        // name the program itself.
        output = parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("velmora")) +
                 QStringLiteral("\n") + SettingsFileHelp(parser.value(QStringLiteral("config")));
        exitNow = true;
        return 0;
    }
    if (parser.isSet(version)) {
        output = QStringLiteral("velmora %1\n").arg(QString::fromLatin1(ProgramVersion()));
        exitNow = true;
        return 0;
    }

    // ReadSiteOptions resets options, so the library is set only after it.
    if (!ReadSiteOptions(parser, options, output)) {
        exitNow = true;
        return 2;
    }
    // An empty --library value is refused. Leaving the option out leaves library empty.
    if (parser.isSet(library) && parser.value(library).isEmpty()) {
        output = QStringLiteral("--library needs a file name\n");
        exitNow = true;
        return 2;
    }
    options.library = parser.value(library);
    return 0;
}

// Only declares the options. ReadSiteOptions reads them back by the same names, so a rename must
// be made in both.
void AddSiteOptions(QCommandLineParser& parser)
{
    const SiteHosts defaults = DefaultSiteHosts();
    parser.addOption({QStringLiteral("demo"),
                      QStringLiteral("Serve the built-in demo site on 127.0.0.1 and use it for all three sites.")});
    parser.addOption(
        {QStringLiteral("catalogue-host"),
         QStringLiteral("Catalogue site host (default %1).").arg(QString::fromStdString(defaults.catalogue)),
         QStringLiteral("[https://]HOST[:PORT]")});
    parser.addOption({QStringLiteral("subtitle-host"),
                      QStringLiteral("Subtitle site host (default %1).").arg(QString::fromStdString(defaults.subtitle)),
                      QStringLiteral("[https://]HOST[:PORT]")});
    parser.addOption({QStringLiteral("review-host"),
                      QStringLiteral("Review service host (default %1).").arg(QString::fromStdString(defaults.review)),
                      QStringLiteral("[https://]HOST[:PORT]")});
    parser.addOption({QStringLiteral("config"), QStringLiteral("Use FILE as the settings file (see below)."),
                      QStringLiteral("FILE")});
}

bool ReadSiteOptions(const QCommandLineParser& parser, StartOptions& options, QString& error)
{
    // Options start from defaults, so hosts not given stay empty for ResolveSiteHosts to fill.
    options = StartOptions{};
    options.demo = parser.isSet(QStringLiteral("demo"));
    // Pointers into options.given let one loop check all three host options.
    const struct {
        const char* option;
        Text* host;
    } given[] = {{"catalogue-host", &options.given.catalogue},
                 {"subtitle-host", &options.given.subtitle},
                 {"review-host", &options.given.review}};
    for (const auto& g : given) {
        const QString name = QString::fromLatin1(g.option);
        if (!parser.isSet(name))
            continue;
        const QString value = parser.value(name);
        // The first invalid host ends the read, with its value in the error.
        if (!IsValidHost(value)) {
            error = QStringLiteral("Not a host name or HOST:PORT: %1\n").arg(value);
            return false;
        }
        *g.host = ToHostText(value);
    }
    if (parser.isSet(QStringLiteral("config"))) {
        const QString file = parser.value(QStringLiteral("config"));
        // An empty value or a folder is refused. A file that does not exist yet passes, since only
        // its name is kept.
        if (file.isEmpty() || QFileInfo(file).isDir()) {
            error = QStringLiteral("--config needs the name of a file: %1\n").arg(file);
            return false;
        }
        options.configFile = file;
    }
    return true;
}

QString SettingsFileHelp(const QString& configOption)
{
    ConfigPlaces places = CurrentConfigPlaces();
    places.option = configOption;
    return QStringLiteral("Settings file: %1\n"
                          "It keeps the setting \"下载并打开\" and, in section [sites] (keys catalogue,\n"
                          "subtitle, review), the hosts not given as options; else the defaults apply.\n")
        .arg(DescribeConfigFile(ChooseConfigFile(places)));
}

SiteSetup ResolveSiteHosts(const SiteHosts& given, const QString& iniPath)
{
    // Hosts given as options are kept; only empty ones are looked up.
    SiteSetup setup{given, {}};
    const SiteHosts defaults = DefaultSiteHosts();
    const struct {
        const char* key;
        Text SiteHosts::*host;
    } keys[] = {
        {"catalogue", &SiteHosts::catalogue}, {"subtitle", &SiteHosts::subtitle}, {"review", &SiteHosts::review}};
    // The file is read at most once, and not at all when every host was given.
    IniContent ini;
    bool read = false;
    for (const auto& k : keys) {
        if (!(setup.hosts.*k.host).empty())
            continue;
        if (!read) {
            ini = ReadIniFile(iniPath);
            read = true;
            if (!ini.error.isEmpty())
                return {{}, ini.error};
        }
        const QVariant value = ini.values.value(QStringLiteral("sites/") + QLatin1String(k.key));
        // The INI reader makes a list of a value with commas in it.
        const QString text = value.metaType().id() == QMetaType::QStringList
                                 ? value.toStringList().join(QLatin1Char(','))
                                 : value.toString();
        // An empty or missing key takes the default.
        if (text.isEmpty()) {
            setup.hosts.*k.host = defaults.*k.host;
        } else if (IsValidHost(text)) {
            setup.hosts.*k.host = ToHostText(text);
        } else {
            // An invalid value fails the whole setup with no hosts. The message names the file,
            // the key and the quoted value.
            return {{},
                    QStringLiteral("%1 的 [sites] %2 的值 %3 不是有效的主机名（HOST[:PORT]）")
                        .arg(QDir::toNativeSeparators(QFileInfo(iniPath).absoluteFilePath()), QLatin1String(k.key),
                             QuotedValue(text))};
        }
    }
    return setup;
}
