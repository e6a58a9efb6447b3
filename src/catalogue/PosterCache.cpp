/*
 * Keeps each poster in one file named by the SHA-256 hex of its address. The file holds a magic
 * tag, the address and the image, each length in 8 bytes. find validates an entry and refreshes
 * its write time. store writes an entry whole, then trim deletes the least recently written files
 * until the folder fits maxBytes.
 */
#include "catalogue/PosterCache.h"

#include "catalogue/TorrentDownload.h"

#include <QCryptographicHash>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// File layout: magic, address length, address, image length, image.
constexpr char kMagic[8] = {'V', 'P', 'O', 'S', 'T', 'E', 'R', '1'};
// Images over 16 MiB are never stored.
constexpr size_t kMaxImage = size_t(16) << 20;

// The length is little-endian in 8 bytes: 300 becomes 2C 01 00 00 00 00 00 00.
void PutLength(std::string& out, std::uint64_t n)
{
    for (int i = 0; i < 8; ++i)
        out += static_cast<char>((n >> (8 * i)) & 0xff);
}

bool GetLength(const std::string& in, size_t& at, std::uint64_t& n)
{
    // Callers keep at at most in.size(), so the subtraction cannot wrap.
    if (in.size() - at < 8)
        return false;
    n = 0;
    for (int i = 0; i < 8; ++i)
        n |= std::uint64_t(static_cast<unsigned char>(in[at + i])) << (8 * i);
    at += 8;
    return true;
}

}  // namespace

PosterCache::PosterCache(std::string folder, std::uint64_t maxBytes) : folder_(std::move(folder)), maxBytes_(maxBytes)
{
    std::error_code ignored;
    if (!folder_.empty())
        fs::create_directories(folder_, ignored);
}

std::string PosterCache::pathFor(const Text& url) const
{
    const QByteArray key = QCryptographicHash::hash(QByteArray::fromStdString(url), QCryptographicHash::Sha256).toHex();
    return (fs::path(folder_) / (key.toStdString() + ".poster")).string();
}

Bytes PosterCache::find(const Text& url) const
{
    if (folder_.empty() || url.empty())
        return {};
    const std::string path = pathFor(url);
    std::error_code error;
    // An oversized file is rejected before it is read. The 24 header bytes fit well within the 64
    // allowed.
    const auto size = fs::file_size(path, error);
    if (error || size > kMaxImage + url.size() + 64)
        return {};
    std::ifstream in(path, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), {});

    size_t at = sizeof kMagic;
    std::uint64_t urlLength = 0, imageLength = 0;
    // The checks run in order: the magic, the stored address against url, then a nonzero image
    // length equal to what is left. For url "a", at ends at 25 and the image must be every byte
    // after it, so a truncated or padded file fails.
    const bool valid = data.size() >= sizeof kMagic && std::equal(kMagic, kMagic + sizeof kMagic, data.begin()) &&
                       GetLength(data, at, urlLength) && urlLength == url.size() &&
                       data.compare(at, url.size(), url) == 0 && (at += url.size(), GetLength(data, at, imageLength)) &&
                       imageLength > 0 && imageLength == data.size() - at;
    if (!valid) {
        // A failed entry is deleted so that it is not read again.
        fs::remove(path, error);
        return {};
    }
    // Fresh again: trimming removes the longest unused entries first.
    fs::last_write_time(path, fs::file_time_type::clock::now(), error);
    return data.substr(at);
}

void PosterCache::store(const Text& url, const Bytes& image) const
{
    // Empty or oversized images are dropped silently.
    if (folder_.empty() || url.empty() || image.empty() || image.size() > kMaxImage)
        return;
    std::string data(kMagic, sizeof kMagic);
    PutLength(data, url.size());
    data += url;
    PutLength(data, image.size());
    data += image;
    if (SaveFileWhole(pathFor(url), data))
        trim();
}

void PosterCache::trim() const
{
    struct Entry {
        fs::path path;
        fs::file_time_type used;
        std::uint64_t size;
    };
    std::vector<Entry> entries;
    std::uint64_t total = 0;
    std::error_code error;
    for (const auto& item : fs::directory_iterator(folder_, error)) {
        if (item.path().extension() != ".poster")
            continue;
        std::error_code itemError;
        const auto size = item.file_size(itemError);
        const auto used = item.last_write_time(itemError);
        if (itemError)
            continue;
        entries.push_back({item.path(), used, size});
        total += size;
    }
    // Oldest write time first, which means least recently stored or found.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
    for (const Entry& e : entries) {
        if (total <= maxBytes_)
            break;
        // A file that cannot be removed stays counted, and the loop tries the next one.
        if (fs::remove(e.path, error))
            total -= e.size;
    }
}
