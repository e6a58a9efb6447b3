// Test main for GUI tests: one QApplication on the offscreen platform for the
// whole run; workers still running at the end are stopped before it goes.
#include "app/Workers.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    StopAllWorkers();
    return result;
}
