// The frame of every fuzz target: its entry point and the checks it makes.
//
// Built with libFuzzer (VELMORA_FUZZ), VELMORA_FUZZ_TARGET(name) opens the
// function libFuzzer calls with each input. Built for replay (the fuzz_replay
// test, every configuration), it opens a function registered under `name`,
// which the replay test calls with every stored input of that target. A
// target returns 0; a broken invariant aborts the process with a message, so
// libFuzzer keeps the input as a crash and the replay test fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef VELMORA_FUZZ_REPLAY
using FuzzEntry = int (*)(const uint8_t* data, size_t size);
bool RegisterFuzzTarget(const char* name, FuzzEntry entry);
#define VELMORA_FUZZ_TARGET(name)                                                                                      \
    static int FuzzOne_##name(const uint8_t* data, size_t size);                                                       \
    [[maybe_unused]] static const bool fuzzRegistered_##name = RegisterFuzzTarget(#name, FuzzOne_##name);              \
    static int FuzzOne_##name(const uint8_t* data, size_t size)
#else
#define VELMORA_FUZZ_TARGET(name) extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
#endif

#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", __FILE__, __LINE__, #condition);                    \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

// The input cut at zero bytes into exactly `count` pieces: the last piece takes
// the rest (zero bytes included); pieces the input lacks are empty.
inline std::vector<std::string> FuzzPieces(const uint8_t* data, size_t size, size_t count)
{
    std::vector<std::string> pieces(count);
    const auto* text = reinterpret_cast<const char*>(data);
    size_t at = 0;
    for (size_t i = 0; i + 1 < count && at <= size; ++i) {
        size_t end = at;
        while (end < size && text[end] != '\0')
            ++end;
        pieces[i].assign(text + at, end - at);
        at = end + 1;
    }
    if (at < size)
        pieces[count - 1].assign(text + at, size - at);
    return pieces;
}

inline std::string FuzzText(const uint8_t* data, size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}
