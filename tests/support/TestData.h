#pragma once

#include <string>

namespace testsupport {

// A file of the running test area's data folder (tests/<area>/data, which ctest passes in
// PARVOLUX_TEST_DATA).
std::string dataFile(const std::string& name);

}  // namespace testsupport
