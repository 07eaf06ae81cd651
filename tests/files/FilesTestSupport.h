#pragma once

#include "engine/foundation/Director.h"
#include "engine/foundation/Value.h"
#include "engine/platform/linux/FileUtilsApple.h"
#include "tests/support/TempDir.h"
#include "tests/support/Waiting.h"

#include <gtest/gtest.h>

#include <string>

namespace filestest {

// A fresh file layer whose bundle and Documents folders are temporary folders.
class FileLayerTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    engine::FileUtilsApple* files() const { return files_; }
    // Writes a file under the bundle (folders created), returns its full path.
    std::string addToBundle(const std::string& relativePath, const std::string& bytes = "x");

    testsupport::TempDir bundle_;
    testsupport::TempDir documents_;
    engine::FileUtilsApple* files_ = nullptr;  // weak: the singleton
};

// The same with a director for its scheduler and task pool; ended (and the pool joined) after
// each test.
class DirectorFileLayerTest : public FileLayerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs scheduler updates until the predicate holds.
    template <class Predicate>
    bool tickUntil(Predicate done)
    {
        return testsupport::tickUntil(*director_->getScheduler(), done);
    }

    engine::Director* director_ = nullptr;  // weak: ended in TearDown
};

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
// Deep comparison of two values (type and content), for round trips.
bool sameValue(const engine::Value& a, const engine::Value& b);

}  // namespace filestest
