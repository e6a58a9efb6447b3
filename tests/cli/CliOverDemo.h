// A fixture for velmora-cli's tests over the demo site: the site started, and
// `site()` putting its catalogue host before a command's words.
#pragma once

#include "demo/DemoSite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class CliOverDemo : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(demo.start()); }
    std::vector<std::string> site(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--catalogue-host", demo.host()});
        return args;
    }
    DemoSite demo;
};
