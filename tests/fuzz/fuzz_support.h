// What the fuzz targets share: a property that must hold, stopping the run when it does
// not; and a persistent-data directory of their own, removed when the run ends.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/device.h"

#define FUZZ_CHECK(condition)                                                               \
    do {                                                                                    \
        if (!(condition)) {                                                                 \
            std::fprintf(stderr, "%s:%d: property does not hold: %s\n", __FILE__, __LINE__, \
                         #condition);                                                       \
            std::abort();                                                                   \
        }                                                                                   \
    } while (false)

struct FuzzDataDirectory {
    FuzzDataDirectory() {
        path = (std::filesystem::temp_directory_path() / "puzzlebox-fuzz-XXXXXX").string();
        if (!::mkdtemp(path.data())) std::abort();
        Engine::Device::SetPersistentDataPath(path);
    }
    ~FuzzDataDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};
