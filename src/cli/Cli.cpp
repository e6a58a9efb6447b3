#include "cli/Cli.h"

#include "catalogue/ConfigLocation.h"
#include "catalogue/ProgramInfo.h"
#include "catalogue/RunDirectory.h"
#include "catalogue/SiteConfig.h"
#include "cli/CliCommands.h"
#include "cli/CliProgress.h"
#include "cli/CliTable.h"
#include "cli/CliUsage.h"
#include "demo/DemoSite.h"
#include "library/LibraryLocation.h"

#include <QByteArrayView>
#include <QCommandLineParser>
#include <QFile>

#include <algorithm>

#include <functional>
#include <map>

namespace {

using Command = std::function<int(CliContext&, const QStringList&)>;

const std::map<QString, Command>& Commands()
{
    static const std::map<QString, Command> commands = {
        {QStringLiteral("home"), HomeCommand},           {QStringLiteral("search"), SearchCommand},
        {QStringLiteral("detail"), DetailCommand},       {QStringLiteral("torrent"), TorrentCommand},
        {QStringLiteral("magnet"), MagnetCommand},       {QStringLiteral("subtitles"), SubtitlesCommand},
        {QStringLiteral("subtitle"), SubtitleCommand},   {QStringLiteral("reviews"), ReviewsCommand},
        {QStringLiteral("watchlist"), WatchlistCommand}, {QStringLiteral("history"), HistoryCommand},
        {QStringLiteral("downloads"), DownloadsCommand}, {QStringLiteral("unpack"), UnpackCommand},
        {QStringLiteral("send"), SendCommand},
    };
    return commands;
}
// A word of the command line as text: decoded as UTF-8, with each byte that
// starts no valid UTF-8 character kept as U+DC00 + the byte, a lone surrogate
// that no valid UTF-8 decodes to, so that CliArgumentBytes gives back exactly the
// bytes the system gave (a file name in another encoding, say).
QString ArgumentText(const std::string& bytes)
{
    QString text;
    for (size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // The length its lead byte announces; 0 for a byte that leads nothing.
        const size_t length = lead < 0x80   ? 1
                              : lead < 0xC2 ? 0
                              : lead < 0xE0 ? 2
                              : lead < 0xF0 ? 3
                              : lead < 0xF5 ? 4
                                            : 0;
        const QByteArrayView character(bytes.data() + i, static_cast<qsizetype>(std::min(length, bytes.size() - i)));
        if (length != 0 && static_cast<size_t>(character.size()) == length && character.isValidUtf8()) {
            text += QString::fromUtf8(character);
            i += length;
        } else {
            text += QChar(static_cast<char16_t>(0xDC00 + lead));
            ++i;
        }
    }
    return text;
}

}  // namespace

std::string CliArgumentBytes(const QString& text)
{
    std::string bytes;
    qsizetype run = 0;  // start of the text not yet converted
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0xDC80 || unit > 0xDCFF || (i > 0 && text[i - 1].isHighSurrogate()))
            continue;
        bytes += QStringView(text).sliced(run, i - run).toUtf8().toStdString();
        bytes += static_cast<char>(unit - 0xDC00);
        run = i + 1;
    }
    return bytes + QStringView(text).sliced(run).toUtf8().toStdString();
}

namespace {

// The file named with --config holds for one run of a command.
struct ConfigFileForRun {
    explicit ConfigFileForRun(const QString& file) { SetConfigFileOption(file); }
    ~ConfigFileForRun() { SetConfigFileOption({}); }
};

}  // namespace

namespace {

// An option as the user would type it: "-o" or "--output".
QString Dashed(const QString& name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// A word of the command line inside a message, its controls escaped.
QString Shown(const QString& word)
{
    return QString::fromStdString(TsvEscape(word.toStdString()));
}

// What the parser could not take: an unknown option, with the closest known
// one; or the parser's own complaint (a value missing or not wanted).
QString ParseError(const QCommandLineParser& parser)
{
    const QStringList unknown = parser.unknownOptionNames();
    if (unknown.isEmpty())
        return CliUsageError(Shown(parser.errorText()));
    const QString option = Dashed(unknown.first());
    return CliUsageError(CliText::tr("unknown option '%1'").arg(Shown(option)), ClosestName(option, CliOptionNames()));
}

}  // namespace

int RunCli(const std::vector<std::string>& words, std::ostream& out, std::ostream& err, const CliTerminal& terminal)
{
    QStringList arguments;
    for (const std::string& word : words)
        arguments << ArgumentText(word);
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption json(QStringLiteral("json"));
    const QCommandLineOption fields(QStringLiteral("fields"));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")}, QString(), QStringLiteral("FILE"));
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption library(QStringLiteral("library"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption folder(QStringLiteral("d"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption video(QStringLiteral("video"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption keepEncoding(QStringLiteral("keep-encoding"));
    const QCommandLineOption unpack(QStringLiteral("unpack"));
    parser.addOptions({help, version, json, fields, output, library, folder, video, keepEncoding, unpack});
    const CliClientOptions clientOptions;
    parser.addOptions(clientOptions.all());
    AddSiteOptions(parser);

    if (!parser.parse(arguments)) {
        err << ParseError(parser).toStdString();
        return kCliUsage;
    }
    if (parser.isSet(help)) {
        out << CliHelpText(SettingsFileHelp(parser.value(QStringLiteral("config")))).toStdString();
        return kCliFound;
    }
    if (parser.isSet(version)) {
        out << "velmora-cli " << ProgramVersion() << '\n';
        return kCliFound;
    }
    // The demo serves all three sites itself; a site named beside it is a contradiction.
    if (parser.isSet(QStringLiteral("demo"))) {
        for (const char* site : {"catalogue-host", "subtitle-host", "review-host"})
            if (parser.isSet(QLatin1String(site))) {
                err << CliUsageError(CliText::tr("--demo serves all three sites itself: it cannot be given with %1")
                                         .arg(Dashed(QLatin1String(site))))
                           .toStdString();
                return kCliUsage;
            }
    }
    StartOptions options;
    QString error;
    if (!ReadSiteOptions(parser, options, error)) {
        err << CliUsageError(Shown(error.trimmed())).toStdString();
        return kCliUsage;
    }
    QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        err << CliUsageError(CliText::tr("no command given")).toStdString();
        return kCliUsage;
    }
    const auto command = Commands().find(positional.first());
    if (command == Commands().end()) {
        err << CliUsageError(CliText::tr("unknown command '%1'").arg(Shown(positional.first())),
                             ClosestName(positional.first(), CliCommandNames()))
                   .toStdString();
        return kCliUsage;
    }
    if (parser.isSet(fields) && command->first != QStringLiteral("detail")) {
        err << CliUsageError(CliText::tr("--fields belongs to the detail command")).toStdString();
        return kCliUsage;
    }
    // The unpacking options belong to the commands that unpack.
    const bool unpacks = command->first == QStringLiteral("unpack") ||
                         (command->first == QStringLiteral("subtitle") && parser.isSet(unpack));
    if (!unpacks && (parser.isSet(folder) || parser.isSet(video) || parser.isSet(keepEncoding))) {
        err << CliUsageError(CliText::tr("-d, --video and --keep-encoding belong to unpack and subtitle --unpack"))
                   .toStdString();
        return kCliUsage;
    }
    if (parser.isSet(unpack) && command->first != QStringLiteral("subtitle")) {
        err << CliUsageError(CliText::tr("--unpack belongs to the subtitle command")).toStdString();
        return kCliUsage;
    }
    if (command->first != QStringLiteral("send"))
        for (const QCommandLineOption& option : clientOptions.all())
            if (parser.isSet(option)) {
                err << CliUsageError(CliText::tr("%1 belongs to the send command").arg(Dashed(option.names().last())))
                           .toStdString();
                return kCliUsage;
            }
    positional.removeFirst();
    if (parser.isSet(library) && parser.value(library).isEmpty()) {
        err << CliUsageError(CliText::tr("--library needs a file name")).toStdString();
        return kCliUsage;
    }

    const ConfigFileForRun configFile(options.configFile);
    DemoSite demo;
    if (options.demo) {
        if (!demo.start()) {
            err << CliText::tr("The demo site could not start: no free port on 127.0.0.1.").toStdString() << '\n';
            return kCliSiteFailure;
        }
        options.given = {demo.host(), demo.host(), demo.host()};
    }
    // A bad settings file stops the command before any request.
    const SiteSetup sites = ResolveSiteHosts(options.given, ConfigFilePath());
    if (!sites.problem.isEmpty()) {
        err << sites.problem.toStdString() << '\n';
        return kCliUsage;
    }
    CliProgress progress(out, err, terminal.err, terminal.columns);
    CliContext context{
        sites.hosts,          parser.isSet(json), CliArgumentBytes(parser.value(output)), out, err, &progress,
        parser.isSet(fields), terminal.out};
    // The user's own library, or the demo's beside it: trying the demo never
    // mixes with the user's films.
    const std::string libraryFile = CliArgumentBytes(parser.value(library));
    context.libraryFile = ChooseLibraryFile(QFile::decodeName(QByteArray::fromStdString(libraryFile)), options.demo);
    context.unpack = parser.isSet(unpack);
    context.unpackFolder = CliArgumentBytes(parser.value(folder));
    context.video = CliArgumentBytes(parser.value(video));
    context.keepEncoding = parser.isSet(keepEncoding);
    context.send = clientOptions.read(parser);
    return command->second(context, positional);
}
