// A second program for the library's tests: writes to a library file the way
// a window or velmora-cli would, from its own process.
//
//   library_test_writer searches FILE PREFIX COUNT
//       stores the searches PREFIX-0 … PREFIX-(COUNT-1), one change each;
//       exits 1 when any change was not kept
//   library_test_writer homelists FILE ROWS
//       stores the hot list again and again, ROWS films of one round each,
//       printing "stored N" after round N, until killed
//   library_test_writer fill FILE
//       limits the size of the files it writes to 256 KiB, then stores lists
//       until a change fails; prints the notices it was given, one a line
#include "library/Library.h"
#include "text/Text.h"

#include <QString>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>

namespace {

std::vector<FilmRow> Round(int round, int rows)
{
    std::vector<FilmRow> films;
    for (int i = 0; i < rows; ++i)
        films.push_back({"round " + std::to_string(round) + " film " + std::to_string(i), "7.5",
                         "http://example.test/subject/" + std::to_string(round * 100000 + i) + ".html"});
    return films;
}

const char* KindWord(LibraryNotice::Kind kind)
{
    switch (kind) {
    case LibraryNotice::Kind::MovedAside: return "moved-aside";
    case LibraryNotice::Kind::CannotOpen: return "cannot-open";
    case LibraryNotice::Kind::CannotWrite: return "cannot-write";
    case LibraryNotice::Kind::NewerVersion: return "newer-version";
    }
    return "?";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const std::string mode = argv[1];
    const QString file = QString::fromLocal8Bit(argv[2]);
    if (mode == "fill") {
        // A disk that is full for this process: writes past the limit fail
        // with EFBIG instead of a signal.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{256 * 1024, 256 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    const auto library = Library::open(file);
    if (!library->available())
        return 3;
    if (mode == "searches" && argc == 5) {
        const int count = std::atoi(argv[4]);
        for (int i = 0; i < count; ++i)
            library->addSearch(std::string(argv[3]) + "-" + std::to_string(i));
        return library->takeNotice() ? 1 : 0;
    }
    if (mode == "homelists" && argc == 4) {
        const int rows = std::atoi(argv[3]);
        for (int round = 1;; ++round) {
            library->storeHomeList(HomeList::HotDownloads, Round(round, rows));
            std::printf("stored %d\n", round);
            std::fflush(stdout);
        }
    }
    if (mode == "fill") {
        for (int round = 1; round < 10000; ++round) {
            library->storeHomeList(HomeList::HotDownloads, Round(round, 2000));
            library->addSearch("search " + std::to_string(round));
            if (auto notice = library->takeNotice()) {
                std::printf("%s\n", KindWord(notice->kind));
                // Later failures are not told again.
                for (int again = 0; again < 3; ++again) {
                    library->addSearch("again " + std::to_string(again));
                    if (auto more = library->takeNotice())
                        std::printf("%s\n", KindWord(more->kind));
                }
                return 0;
            }
        }
        return 4;
    }
    return 2;
}
