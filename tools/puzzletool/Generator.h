#pragma once

#include "tools/puzzletool/Collection.h"

#include <cstdint>
#include <functional>
#include <string>

struct GenerateOptions {
    uint64_t seed = 1;
    int threads = 0;           // 0: one per core
    bool starterOnly = false;  // only the starter pack (its own stream: a quick sample)
    std::function<void(const std::string&)> progress;  // one line at a time; may be empty
};

// Builds the whole collection. The result depends only on the seed, never on the number of
// threads or the timing: work is split into numbered jobs whose results are merged in job
// order. False (with the reason) when the searches cannot fill every pack.
bool generateCollection(const GenerateOptions& options, Collection* result, std::string* error);
