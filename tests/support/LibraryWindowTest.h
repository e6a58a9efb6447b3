// A fixture for tests of the main window over a library of its own: the sites
// dead (nothing is fetched), a fresh library file in a temporary folder, and
// the main window shown over it. The library keeps nothing again afterwards.
#pragma once

#include "app/startup/Velmora.h"
#include "app/windows/MainWindow.h"
#include "catalogue/SiteConfig.h"
#include "support/WorkerWait.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

class LibraryWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetSiteHosts({"127.0.0.1:1", "127.0.0.1:1", "127.0.0.1:1"});
        Velmora::get().library().open(folder.filePath("library.sqlite"));
        ASSERT_TRUE(WaitForWorkers());
        window = std::make_unique<MainWindow>();
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        Velmora::get().library().openNone();
    }

    QTemporaryDir folder;
    std::unique_ptr<MainWindow> window;
};
