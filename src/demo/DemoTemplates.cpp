/*
 * Small helpers that turn the demo site's stored files into pages and data: placeholder filling,
 * snippet reading, HTML escaping and splitting of the line-based data files, all built on
 * DemoFile.
 */
#include "demo/DemoTemplates.h"

#include "demo/DemoSite.h"

#include <QString>

namespace demo {

void Fill(std::string& text, const std::string& name, const std::string& value)
{
    const std::string key = "{{" + name + "}}";
    // The next search starts after the inserted value, so a value containing its own placeholder
    // is not replaced again and the loop ends.
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
}

std::string Snippet(const std::string& file)
{
    std::string text = DemoFile(file);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

std::string Escaped(const std::string& text)
{
    return QString::fromUtf8(text).toHtmlEscaped().toStdString();
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    if (text.empty())
        return pieces;
    size_t from = 0;
    while (true) {
        const size_t at = text.find(separator, from);
        // Separators at the ends give empty pieces: "a,,b," split at ',' gives "a", "", "b", "".
        pieces.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos)
            break;
        from = at + 1;
    }
    return pieces;
}

std::vector<std::string> DataLines(const char* file)
{
    std::vector<std::string> lines;
    for (std::string line : Split(DemoFile(file), '\n')) {
        // A trailing CR is dropped, so files with CRLF line ends read the same as files with LF.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() != '#')
            lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace demo
