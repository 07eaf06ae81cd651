#pragma once

// A finding of the engine callers fuzzer kept as a row of a table: the bytes of its script as
// the fuzzer's encoder writes them (which the decoder reads the same way as new steps are
// added) and the script they decode to, as its printer writes them, so that a reader sees what
// the caller did. A row plays through the fuzzer's own world (a fresh director, the acting
// subclasses, every invariant checked after each step), both ways the fuzzer plays it: inside
// outermost engine calls and directly. A broken invariant or a sanitizer report ends the test
// program.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/callers/Script.h"
#include "fuzz/callers/World.h"
#include "tests/support/RowNames.h"

namespace callerstest {

struct FindingRow {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* script;  // what the printer makes of the bytes
};

inline void playFinding(const FindingRow& row)
{
    const callers::Script script = callers::decode(row.bytes);
    ASSERT_EQ(callers::print(script), row.script);
    callers::World::playBothWays(script);
}

inline std::string findingName(const ::testing::TestParamInfo<FindingRow>& info)
{
    return testsupport::rowName(info.param.name);
}

}  // namespace callerstest
