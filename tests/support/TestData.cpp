/*
 * Builds paths to test data files from PARVOLUX_TEST_DATA.
 */
#include "tests/support/TestData.h"

#include <cstdlib>

namespace testsupport {

std::string dataFile(const std::string& name)
{
    const char* folder = std::getenv("PARVOLUX_TEST_DATA");
    // If the variable is unset, the result is "/" + name.
    return std::string(folder != nullptr ? folder : "") + "/" + name;
}

}  // namespace testsupport
