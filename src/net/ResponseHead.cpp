/*
 * Scans the raw response bytes line by line and keeps only the latest header block that reached
 * its empty line, then reads that block's status code and first Location value. ParseResponseHead
 * does the scan, and the helpers run only on the finished block, so a block cut off part-way never
 * sets the status or the location.
 */
#include "net/ResponseHead.h"

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A colon must follow the name directly, with no space between. Only the line's ASCII letters are
// lower-cased, so lowerName must already be lower case.
bool NameIs(std::string_view line, std::string_view lowerName)
{
    if (line.size() <= lowerName.size() || line[lowerName.size()] != ':')
        return false;
    for (size_t i = 0; i < lowerName.size(); ++i)
        if (AsciiLower(line[i]) != lowerName[i])
            return false;
    return true;
}

// Reads the digits after the first space: "HTTP/1.1 404 Not Found" gives 404. No space, or no
// digit after it, gives 0, and a fourth digit returns 0 before the number can grow further.
int StatusOf(std::string_view statusLine)
{
    size_t at = statusLine.find(' ');
    if (at == std::string_view::npos)
        return 0;
    int status = 0;
    for (++at; at < statusLine.size() && IsDigit(statusLine[at]); ++at) {
        status = status * 10 + (statusLine[at] - '0');
        if (status > 999)
            return 0;
    }
    return status;
}

std::string_view TrimBlanks(std::string_view value)
{
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    return value;
}

// The first Location value of a finished block (CRLF lines).
std::string LocationOf(std::string_view block)
{
    size_t start = 0;
    while (start < block.size()) {
        size_t end = block.find("\r\n", start);
        if (end == std::string_view::npos)
            end = block.size();
        const std::string_view line = block.substr(start, end - start);
        // substr(9) skips "location:", which is eight letters and the colon.
        if (NameIs(line, "location"))
            return std::string(TrimBlanks(line.substr(9)));
        start = end + 2;
    }
    return {};
}

}  // namespace

ResponseHead ParseResponseHead(std::string_view bytes)
{
    ResponseHead head;
    std::string open;  // the block being read, as CRLF lines
    bool inBlock = false;
    size_t start = 0;
    for (size_t end; (end = bytes.find('\n', start)) != std::string_view::npos; start = end + 1) {
        std::string_view line = bytes.substr(start, end - start);
        // Removes every carriage return before the line feed, so "\r\r\n" ends a line the same way
        // CRLF does.
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // A status line starts the block over even while one is open, and the older lines are
        // dropped.
        if (line.substr(0, 5) == "HTTP/") {
            open.assign(line);
            open += "\r\n";
            inBlock = true;
            continue;
        }
        if (!inBlock)
            continue;
        open.append(line);
        open += "\r\n";
        if (line.empty()) {
            inBlock = false;
            head.complete = true;
            // The swap hands the block over without copying it. Each later complete block replaces
            // the stored one, so the last one wins.
            head.block.swap(open);
            // After the swap, open holds the previous block's text, and clearing it keeps that
            // text out of the next block.
            open.clear();
        }
    }
    if (head.complete) {
        head.status = StatusOf(std::string_view(head.block).substr(0, head.block.find("\r\n")));
        head.location = LocationOf(head.block);
    }
    return head;
}
