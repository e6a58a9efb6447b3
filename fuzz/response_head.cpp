// Reading a response's header block over any bytes a server may send before
// its body. Input: the raw head bytes.
#include "FuzzTarget.h"

#include "net/ResponseHead.h"

#include <string_view>

namespace {

bool HasBareLineFeed(const std::string& text)
{
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        if (at == 0 || text[at - 1] != '\r')
            return true;
    return false;
}

}  // namespace

VELMORA_FUZZ_TARGET(response_head)
{
    const std::string bytes = FuzzText(data, size);
    const ResponseHead head = ParseResponseHead(bytes);

    if (!head.complete) {
        FUZZ_CHECK(head.block.empty() && head.status == 0 && head.location.empty());
        return 0;
    }
    FUZZ_CHECK(head.block.compare(0, 5, "HTTP/") == 0);
    FUZZ_CHECK(head.block.size() >= 4 && head.block.compare(head.block.size() - 4, 4, "\r\n\r\n") == 0);
    FUZZ_CHECK(!HasBareLineFeed(head.block));
    // Exactly one empty line, the last.
    FUZZ_CHECK(head.block.find("\r\n\r\n") == head.block.size() - 4);
    FUZZ_CHECK(head.status >= 0 && head.status <= 999);
    FUZZ_CHECK(head.location.find('\n') == std::string::npos);
    if (!head.location.empty()) {
        FUZZ_CHECK(head.location.front() != ' ' && head.location.front() != '\t');
        FUZZ_CHECK(head.location.back() != ' ' && head.location.back() != '\t');
        FUZZ_CHECK(head.block.find(head.location) != std::string::npos);
    }

    // The block reads back as itself.
    const ResponseHead again = ParseResponseHead(head.block);
    FUZZ_CHECK(again.complete && again.block == head.block);
    FUZZ_CHECK(again.status == head.status && again.location == head.location);

    // Read in stretches that each end at an empty line, as the transfer reads
    // the head while it arrives, the last complete block is the same.
    const std::string_view view(bytes);
    ResponseHead last;
    size_t from = 0;
    for (size_t lineStart = 0, end; (end = view.find('\n', lineStart)) != std::string_view::npos; lineStart = end + 1) {
        if (view.substr(lineStart, end - lineStart).find_first_not_of('\r') != std::string_view::npos)
            continue;
        ResponseHead stretch = ParseResponseHead(view.substr(from, end + 1 - from));
        if (stretch.complete)
            last = std::move(stretch);
        from = end + 1;
    }
    FUZZ_CHECK(last.complete && last.block == head.block);
    FUZZ_CHECK(last.status == head.status && last.location == head.location);
    return 0;
}
