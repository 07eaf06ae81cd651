#pragma once

#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

namespace gamedatatest {

// Values as little-endian 32-bit bytes, written out by hand (not by the code under test).
std::vector<unsigned char> littleEndian32(const std::vector<int64_t>& values);

// A committed fixture of tests/data/data.
std::vector<unsigned char> fixture(const std::string& name);

// While it lives, no file of this process may grow beyond the given size, so writes fail
// the way they do on a full disk (root ignores file permissions, but not this limit).
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long previousSoft_;
    void (*previousHandler_)(int);
};

// The bundle the build made (puzzles.db, users.db, sub-pack lists, minimum-move files).
std::string bundleDirectory();

// A fresh writable folder for each test, with the engine's file layer pointed at it and at
// the build's bundle; the hub is shut down afterwards so the next test boots again.
class GameDataFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The whole boot sequence over the current writable folder.
    void boot();
    std::string writable(const std::string& name) const { return folder + name; }
    void writeFile(const std::string& name, const std::vector<unsigned char>& bytes) const;
    std::vector<unsigned char> readFile(const std::string& name) const;
    bool fileExists(const std::string& name) const;
    // Files of the writable folder whose name starts with the prefix.
    std::vector<std::string> filesStartingWith(const std::string& prefix) const;
    // A second connection to the player database, for checking what was stored.
    int queryInt(const std::string& sql) const;
    std::string queryText(const std::string& sql) const;
    void execute(const std::string& sql) const;

    testsupport::TempDir temp;
    std::string folder;  // with a trailing "/"
    testsupport::LogCapture log;
};

}  // namespace gamedatatest
