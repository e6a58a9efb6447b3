#include "cli/Cli.h"

#include "catalogue/ConfigLocation.h"
#include "catalogue/ProgramInfo.h"
#include "catalogue/RunDirectory.h"
#include "catalogue/SiteConfig.h"
#include "cli/CliCommands.h"
#include "demo/DemoSite.h"

#include <QByteArrayView>
#include <QCommandLineParser>

#include <algorithm>

#include <functional>
#include <map>

namespace {

const char kUsage[] = "Commands:\n"
                      "  home                     the home page's lists (hot downloads, new recommendations)\n"
                      "  search TEXT              the site search over every result page\n"
                      "  detail ID|URL            a film's details and its torrent files\n"
                      "  torrent ID UHASH -o FILE download one torrent file (ID and UHASH from detail)\n"
                      "  magnet ID UHASH          the magnet link of one torrent (ID and UHASH from detail)\n"
                      "  subtitles TITLE          the subtitle site's subtitles for a film title\n"
                      "  subtitle PAGE-ID -o FILE download one subtitle archive (PAGE-ID from subtitles)\n"
                      "  reviews FILM-ID          the film's short reviews (FILM-ID: the id= of its torrent links)\n"
                      "\n"
                      "Output: tab-separated values with a header line, or JSON Lines with --json; UTF-8.\n"
                      "Exit status: 0 found, 1 nothing found, 2 usage error or a bad settings file, 3 site failure,\n"
                      "4 local file error (the reason on stderr).\n"
                      "\n";

using Command = std::function<int(CliContext&, const QStringList&)>;

const std::map<QString, Command>& Commands()
{
    static const std::map<QString, Command> commands = {
        {QStringLiteral("home"), HomeCommand},         {QStringLiteral("search"), SearchCommand},
        {QStringLiteral("detail"), DetailCommand},     {QStringLiteral("torrent"), TorrentCommand},
        {QStringLiteral("magnet"), MagnetCommand},     {QStringLiteral("subtitles"), SubtitlesCommand},
        {QStringLiteral("subtitle"), SubtitleCommand}, {QStringLiteral("reviews"), ReviewsCommand},
    };
    return commands;
}

// A word of the command line as text: decoded as UTF-8, with each byte that
// starts no valid UTF-8 character kept as U+DC00 + the byte, a lone surrogate
// that no valid UTF-8 decodes to, so that ArgumentBytes gives back exactly the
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

std::string ArgumentBytes(const QString& text)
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

// The file named with --config holds for one run of a command.
struct ConfigFileForRun {
    explicit ConfigFileForRun(const QString& file) { SetConfigFileOption(file); }
    ~ConfigFileForRun() { SetConfigFileOption({}); }
};

}  // namespace

int RunCli(const std::vector<std::string>& words, std::ostream& out, std::ostream& err, bool progress)
{
    QStringList arguments;
    for (const std::string& word : words)
        arguments << ArgumentText(word);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Velmora助手 on the command line."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Print JSON Lines instead of TSV."));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("The file a download is written to."), QStringLiteral("FILE"));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Show the version and exit."));
    parser.addOptions({help, version, json, output});
    AddSiteOptions(parser);
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("one of the commands below"));

    const auto helpText = [&] {
        // The parser names whatever program file runs it; the tool has one name.
        QString text = parser.helpText();
        const qsizetype options = text.indexOf(QStringLiteral(" [options]"));
        if (text.startsWith(QStringLiteral("Usage: ")) && options > 0)
            text.replace(7, options - 7, QStringLiteral("velmora-cli"));
        return text.toStdString() + "\n" + kUsage +
               SettingsFileHelp(parser.value(QStringLiteral("config"))).toStdString();
    };
    if (!parser.parse(arguments)) {
        err << parser.errorText().toStdString() << "\n\n" << helpText();
        return kCliUsage;
    }
    if (parser.isSet(help)) {
        out << helpText();
        return kCliFound;
    }
    if (parser.isSet(version)) {
        out << "velmora-cli " << ProgramVersion() << '\n';
        return kCliFound;
    }
    StartOptions options;
    QString error;
    if (!ReadSiteOptions(parser, options, error)) {
        err << error.toStdString();
        return kCliUsage;
    }
    QStringList positional = parser.positionalArguments();
    const auto command = positional.isEmpty() ? Commands().end() : Commands().find(positional.first());
    if (command == Commands().end()) {
        err << (positional.isEmpty() ? std::string("no command given")
                                     : "unknown command: " + positional.first().toStdString())
            << "\n\n"
            << helpText();
        return kCliUsage;
    }
    positional.removeFirst();

    const ConfigFileForRun configFile(options.configFile);
    DemoSite demo;
    if (options.demo) {
        if (!demo.start()) {
            err << "The demo site could not start: no free port on 127.0.0.1.\n";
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
    CliContext context{sites.hosts, parser.isSet(json), ArgumentBytes(parser.value(output)), out, err, progress};
    return command->second(context, positional);
}
