#include "catalogue/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryFile>

#include <algorithm>
#include <vector>

namespace {

bool IsBreak(char c)
{
    return c == '\n' || c == '\r';
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\f' || c == '\v';
}

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// `bytes` as QSettings reads them, from a private copy in `folder`.
IniContent ParseCopy(const QByteArray& bytes, const QString& folder)
{
    IniContent content;
    if (bytes.isEmpty())
        return content;
    QTemporaryFile copy(QDir(folder).filePath(QStringLiteral("velmora-XXXXXX.ini")));
    if (!copy.open() || copy.write(bytes) != bytes.size() || !copy.flush()) {
        content.error = QStringLiteral("无法在 %1 建立临时文件：%2").arg(Native(folder), copy.errorString());
        return content;
    }
    copy.close();
    const QSettings ini(copy.fileName(), QSettings::IniFormat);
    for (const QString& key : ini.allKeys())
        content.values.insert(key, ini.value(key));
    return content;
}

// One line as the INI reader splits the file. Quotes and a backslash before
// the line break carry a line over to the next physical line; a ';' outside
// quotes starts a comment that ends with the physical line.
struct Line {
    qsizetype begin = 0;
    qsizetype contentEnd = 0;  // before the comment and the line break
    qsizetype end = 0;         // the next line's first byte
    qsizetype equals = -1;     // the first '=' outside quotes
    bool broken = false;       // ends with a line break (the last line may not)
};

std::vector<Line> SplitLines(const QByteArray& text, qsizetype from)
{
    std::vector<Line> lines;
    const qsizetype n = text.size();
    qsizetype i = from;
    while (i < n) {
        Line line;
        line.begin = i;
        line.contentEnd = -1;
        bool quoted = false;
        while (i < n) {
            const char c = text[i];
            if (IsBreak(c) && !quoted)
                break;
            if (c == '\\' && i + 1 < n) {
                i += text[i + 1] == '\r' && i + 2 < n && text[i + 2] == '\n' ? 3 : 2;
                continue;
            }
            if (c == '"') {
                quoted = !quoted;
            } else if (c == ';' && !quoted) {
                line.contentEnd = i;
                while (i < n && !IsBreak(text[i]))
                    ++i;
                break;
            } else if (c == '=' && !quoted && line.equals < 0) {
                line.equals = i;
            }
            ++i;
        }
        if (line.contentEnd < 0)
            line.contentEnd = i;
        if (i < n) {
            line.broken = true;
            i += text[i] == '\r' && i + 1 < n && text[i + 1] == '\n' ? 2 : 1;
        }
        line.end = i;
        lines.push_back(line);
    }
    return lines;
}

QByteArray Trimmed(const QByteArray& text, qsizetype from, qsizetype to)
{
    return text.mid(from, to - from).trimmed();
}

// The name of a section line "[name]", or a null array for any other line.
QByteArray SectionName(const QByteArray& text, const Line& line)
{
    const QByteArray content = Trimmed(text, line.begin, line.contentEnd);
    if (!content.startsWith('['))
        return {};
    const qsizetype close = content.indexOf(']');
    QByteArray name = content.mid(1, close < 0 ? -1 : close - 1).trimmed();
    return name.isNull() ? QByteArray("") : name;
}

// The file's first line break; "\n" for a file of one line or none.
QByteArray LineEnding(const QByteArray& text)
{
    const qsizetype lf = text.indexOf('\n');
    const qsizetype cr = text.indexOf('\r');
    if (cr >= 0 && (lf < 0 || cr < lf))
        return lf == cr + 1 ? "\r\n" : "\r";
    return "\n";
}

// The ways to set the key, the least change first: the value of the line the
// key is read from, a new line in the key's section, a new section at the end.
std::vector<QByteArray> Candidates(const QByteArray& text, const QByteArray& section, const QByteArray& key,
                                   const QByteArray& value)
{
    const qsizetype from = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const std::vector<Line> lines = SplitLines(text, from);
    const QByteArray eol = LineEnding(text);

    const Line* keyLine = nullptr;      // the last line of the key in its section
    const Line* sectionLast = nullptr;  // the last entry (or the header) of the section's last part
    bool inSection = false;
    for (const Line& line : lines) {
        const QByteArray name = SectionName(text, line);
        if (!name.isNull()) {
            inSection = name == section;
            if (inSection)
                sectionLast = &line;
            continue;
        }
        if (!inSection || line.equals < 0)
            continue;
        sectionLast = &line;
        if (Trimmed(text, line.begin, line.equals) == key)
            keyLine = &line;
    }

    std::vector<QByteArray> candidates;
    qsizetype start = 0;
    qsizetype stop = 0;
    if (keyLine) {
        start = keyLine->equals + 1;
        stop = keyLine->contentEnd;
        while (start < stop && IsBlank(text[start]))
            ++start;
        while (stop > start && IsBlank(text[stop - 1]))
            --stop;
    }
    // A value carried over more lines is left whole; a later line overrides it.
    if (keyLine && std::none_of(text.begin() + start, text.begin() + stop, IsBreak)) {
        candidates.push_back(QByteArray(text).replace(start, stop - start, value));
    } else if (sectionLast) {
        const QByteArray entry = key + '=' + value + eol;
        candidates.push_back(QByteArray(text).insert(sectionLast->end, sectionLast->broken ? entry : eol + entry));
    }
    const bool needsBreak = !lines.empty() && !lines.back().broken;
    candidates.push_back(text + (needsBreak ? eol : QByteArray()) + '[' + section + ']' + eol + key + '=' + value +
                         eol);
    return candidates;
}

}  // namespace

IniContent ReadIniFile(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        const QString why = QFileInfo(path).isDir() ? QStringLiteral("这是一个文件夹") : file.errorString();
        return {{}, QStringLiteral("无法读取 %1：%2").arg(Native(path), why)};
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {{}, QStringLiteral("无法读取 %1：%2").arg(Native(path), file.errorString())};
    IniContent content = ParseCopy(bytes, QDir::tempPath());
    if (content.error.isEmpty())
        return content;
    // No room for a copy: the file itself, which is right unless it changed
    // within one clock tick since this process last read it.
    content = {};
    const QSettings ini(path, QSettings::IniFormat);
    for (const QString& key : ini.allKeys())
        content.values.insert(key, ini.value(key));
    return content;
}

bool WriteIniValue(const QString& path, const QString& section, const QString& key, const QString& value,
                   QString& error)
{
    const QFileInfo info(path);
    QByteArray old;
    if (info.exists()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("无法读取 %1：%2").arg(Native(path), file.errorString());
            return false;
        }
        old = file.readAll();
    } else if (!QDir().mkpath(info.absolutePath())) {
        error = QStringLiteral("无法建立文件夹 %1").arg(Native(info.absolutePath()));
        return false;
    }

    // The edit must read back as the one change and nothing else.
    const QString folder = info.absolutePath();
    const IniContent before = ParseCopy(old, folder);
    if (!before.error.isEmpty()) {
        error = before.error;
        return false;
    }
    QVariantMap expected = before.values;
    expected.insert(section + QLatin1Char('/') + key, value);

    for (const QByteArray& edited : Candidates(old, section.toUtf8(), key.toUtf8(), value.toUtf8())) {
        const IniContent after = ParseCopy(edited, folder);
        if (!after.error.isEmpty()) {
            error = after.error;
            return false;
        }
        if (after.values != expected)
            continue;
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(edited) != edited.size() || !file.commit()) {
            error = QStringLiteral("无法写入 %1：%2").arg(Native(path), file.errorString());
            return false;
        }
        return true;
    }
    error = QStringLiteral("%1 的写法使本程序无法只改动 [%2] 的 %3 而不影响其他设置").arg(Native(path), section, key);
    return false;
}
