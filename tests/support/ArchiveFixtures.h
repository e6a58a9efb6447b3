// Archives made by the tests: ZIP, 7z and tar through libarchive's writer,
// stored RAR 4 and RAR 5 archives written byte by byte from their published
// formats. Every file lands in a folder the test owns.
#pragma once

#include <string>
#include <vector>

struct FixtureEntry {
    enum class Kind { File, Folder, Symlink, Hardlink, Device, Fifo };
    std::string name;   // the path: UTF-8 is stored as Unicode where the format can, other bytes as they are
    std::string bytes;  // a file's contents
    Kind kind = Kind::File;
    std::string target;  // a link's target
};

// `format` is libarchive's writer name: "zip", "7zip", "pax", "gnutar";
// `options` its writer options ("zip:encryption=zipcrypt", "zip:compression=store"),
// `passphrase` for an encrypted zip; `gzip` adds the gzip filter.
void WriteArchive(const std::string& path, const std::string& format, const std::vector<FixtureEntry>& entries,
                  const std::string& options = {}, const std::string& passphrase = {}, bool gzip = false);

// A RAR 4 archive of stored (uncompressed) files; names as bytes in the
// system's code page, no Unicode flag.
std::string StoredRar4(const std::vector<FixtureEntry>& entries);

// A RAR 5 archive of stored files; names in UTF-8.
std::string StoredRar5(const std::vector<FixtureEntry>& entries);

void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    // Every path under the folder, sorted, relative to it ("a", "a/b.srt").
    std::vector<std::string> contents() const;

private:
    std::string path_;
};
