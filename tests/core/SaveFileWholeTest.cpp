// Writing a downloaded file whole: what becomes of the file, the links to it
// and its permissions, and that nothing else is left in its folder.
#include "catalogue/TorrentDownload.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> Names(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

TEST(SaveFileWhole, ReplacesTheFileALinkNamesAndKeepsItsPermissions)
{
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    {
        std::ofstream(folder / "real") << "old";
    }
    fs::permissions(folder / "real", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink("real", folder / "link");
    fs::create_symlink("made", folder / "dangling");

    std::string whyNot;
    ASSERT_TRUE(SaveFileWhole((folder / "link").string(), "new", &whyNot)) << whyNot;
    EXPECT_TRUE(fs::is_symlink(folder / "link"));
    EXPECT_EQ(Read(folder / "real"), "new");
    EXPECT_EQ(fs::status(folder / "real").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // A link to a file not there yet makes that file, as a shell's ">" does.
    ASSERT_TRUE(SaveFileWhole((folder / "dangling").string(), "made", &whyNot)) << whyNot;
    EXPECT_TRUE(fs::is_symlink(folder / "dangling"));
    EXPECT_EQ(Read(folder / "made"), "made");

    EXPECT_EQ(Names(folder), (std::set<std::string>{"real", "link", "dangling", "made"}));  // no temporary left
}

TEST(SaveFileWhole, WritesIntoWhatCannotBeReplaced)
{
    // A pipe (as /dev/stdout may be) is written into and stays a pipe. Its
    // reader is there first, without waiting: the writer never blocks.
    QTemporaryDir dir;
    const fs::path fifo = fs::path(dir.path().toStdString()) / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string whyNot;
    EXPECT_TRUE(SaveFileWhole(fifo.string(), "through the pipe", &whyNot)) << whyNot;
    char buffer[64] = {};
    const ssize_t got = read(reader, buffer, sizeof buffer);
    close(reader);
    EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<size_t>(got) : 0), "through the pipe");
    EXPECT_TRUE(fs::is_fifo(fifo));
}

}  // namespace
