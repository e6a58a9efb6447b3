// The library file shared between processes: two writers at once lose no
// change, a writer killed in the middle of a change leaves the file whole, and
// a disk that fills up is told once while the program goes on.
#include "library/Library.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The test writer (writer/LibraryWriter.cpp) running with `args`; its output
// read through a pipe.
class Writer {
public:
    explicit Writer(const std::vector<std::string>& args)
    {
        std::vector<std::string> words{LIBRARY_TEST_WRITER};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        out_ = fdopen(fds[0], "r");
    }
    ~Writer()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
        if (out_)
            fclose(out_);
    }

    // The next line it printed; empty at its end.
    std::string line()
    {
        char buffer[256];
        return fgets(buffer, sizeof buffer, out_) ? std::string(buffer) : std::string();
    }
    // Its exit status, or 128 + the signal that ended it.
    int wait()
    {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    void kill(int signal) const { ::kill(pid_, signal); }

private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
};

class LibraryProcessesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    std::string path() const { return dir.filePath(QStringLiteral("library.sqlite")).toStdString(); }

    QTemporaryDir dir;
};

TEST_F(LibraryProcessesTest, TwoProcessesWritingInALoopLoseNoChange)
{
    constexpr int kEach = 300;
    Writer a({"searches", path(), "a", std::to_string(kEach)});
    Writer b({"searches", path(), "b", std::to_string(kEach)});
    // And this process at the same time, through its own handle.
    const auto library = Library::open(QString::fromStdString(path()));
    for (int i = 0; i < kEach; ++i)
        library->addSearch("c-" + std::to_string(i));
    EXPECT_EQ(a.wait(), 0);
    EXPECT_EQ(b.wait(), 0);
    EXPECT_FALSE(library->takeNotice());

    const std::vector<Text> searches = library->searches(10 * kEach);
    const std::set<Text> distinct(searches.begin(), searches.end());
    EXPECT_EQ(distinct.size(), 3u * kEach);
    for (const char* prefix : {"a-", "b-", "c-"})
        for (int i = 0; i < kEach; ++i)
            EXPECT_EQ(distinct.count(prefix + std::to_string(i)), 1u) << prefix << i;
}

// Killed at several moments while it replaces a list of 3 000 rows in one
// change: the file stays whole and holds one complete list.
TEST_F(LibraryProcessesTest, AWriterKilledInTheMiddleOfAChangeLeavesTheFileWhole)
{
    constexpr int kRows = 3000;
    for (int kill = 0; kill < 4; ++kill) {
        SCOPED_TRACE(kill);
        Writer writer({"homelists", path(), std::to_string(kRows)});
        ASSERT_EQ(writer.line().rfind("stored", 0), 0u);
        // Somewhere in a later change.
        std::this_thread::sleep_for(std::chrono::milliseconds(3 + 7 * kill));
        writer.kill(SIGKILL);
        EXPECT_EQ(writer.wait(), 128 + SIGKILL);

        const auto library = Library::open(QString::fromStdString(path()));
        ASSERT_TRUE(library->available());
        EXPECT_FALSE(library->takeNotice());  // neither damaged nor unwritable
        const StoredHomeList hot = library->homeList(HomeList::HotDownloads);
        ASSERT_EQ(hot.rows.size(), static_cast<size_t>(kRows));
        const std::string round = hot.rows.front().title.substr(0, hot.rows.front().title.find(" film"));
        for (const FilmRow& row : hot.rows)
            ASSERT_EQ(row.title.rfind(round + " film ", 0), 0u) << row.title;
    }
}

TEST_F(LibraryProcessesTest, AFullDiskIsToldOnceAndTheFileStaysWhole)
{
    {
        const auto library = Library::open(QString::fromStdString(path()));
        library->addToWatchlist({"42", "kept", "", ""});
    }
    Writer writer({"fill", path()});
    std::string told;
    for (std::string line = writer.line(); !line.empty(); line = writer.line())
        told += line;
    EXPECT_EQ(writer.wait(), 0);
    EXPECT_EQ(told, "cannot-write\n");

    const auto library = Library::open(QString::fromStdString(path()));
    ASSERT_TRUE(library->available());
    EXPECT_FALSE(library->takeNotice());
    EXPECT_TRUE(library->inWatchlist("42"));
}

}  // namespace
