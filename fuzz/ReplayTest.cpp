// Replays every stored input of every fuzz target: the seed corpora
// (fuzz/corpus/<target>/) and the inputs that once crashed a target
// (fuzz/regressions/<target>/). Built in every configuration without libFuzzer,
// so the stored inputs are regression tests everywhere. A target that breaks
// an invariant aborts, which fails the test; the input last named on the
// output is the one that did it.
#include "FuzzTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>

namespace fs = std::filesystem;

namespace {

std::map<std::string, FuzzEntry>& Targets()
{
    static std::map<std::string, FuzzEntry> targets;
    return targets;
}

const fs::path kFuzzDir = VELMORA_FUZZ_DIR;
const char* const kStores[] = {"corpus", "regressions"};

std::vector<std::string> TargetNames()
{
    std::vector<std::string> names;
    for (const auto& [name, entry] : Targets())
        names.push_back(name);
    return names;
}

std::vector<fs::path> StoredInputs(const std::string& target)
{
    std::vector<fs::path> inputs;
    for (const char* store : kStores) {
        const fs::path dir = kFuzzDir / store / target;
        if (!fs::is_directory(dir))
            continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir))
            if (entry.is_regular_file())
                inputs.push_back(entry.path());
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FuzzReplay : public testing::TestWithParam<std::string> {};

TEST_P(FuzzReplay, EveryStoredInputRunsCleanly)
{
    const std::vector<fs::path> inputs = StoredInputs(GetParam());
    ASSERT_FALSE(inputs.empty()) << "no seed corpus for " << GetParam();
    const FuzzEntry entry = Targets().at(GetParam());
    for (const fs::path& path : inputs) {
        std::cout << "input " << path.lexically_relative(kFuzzDir).string() << std::endl;
        const std::string bytes = ReadAll(path);
        EXPECT_EQ(entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, testing::ValuesIn(TargetNames()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// A folder named after no target would be skipped without a word.
TEST(FuzzStore, EveryFolderNamesATarget)
{
    for (const char* store : kStores) {
        const fs::path dir = kFuzzDir / store;
        if (!fs::is_directory(dir))
            continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir))
            if (entry.is_directory())
                EXPECT_EQ(Targets().count(entry.path().filename().string()), 1u) << entry.path();
    }
}

}  // namespace

bool RegisterFuzzTarget(const char* name, FuzzEntry entry)
{
    Targets()[name] = entry;
    return true;
}
