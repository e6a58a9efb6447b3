// Test main for GUI tests: one QApplication on the offscreen platform and one
// application object (Velmora) for the whole run, so that every test can make
// windows directly; workers still running at the end are stopped before they
// go. The desktop's data folder is a temporary one, and every test starts
// with a library that keeps nothing, so that no test sees the lists, films or
// searches another one left (a test that wants a library opens its own).
#include "app/startup/Velmora.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class FreshLibraryForEachTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { Velmora::get().library().openNone(); }
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The user's library lives in the data folder: tests keep theirs apart.
    const QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QApplication app(argc, argv);
    Velmora velmora;
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshLibraryForEachTest);
    const int result = RUN_ALL_TESTS();
    velmora.workers().stopAll();
    return result;
}
