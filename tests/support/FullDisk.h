#pragma once

#include <string>

// A disk that is full under one folder, made by the preloaded shim (fulldisk/FullDisk.c):
// writes there fail with ENOSPC as on a full filesystem, and stop failing when room comes back.
namespace testsupport::fulldisk {

// Whether the shim is preloaded into this process.
bool loaded();
// Runs the current test case again in a process of its own with the shim at shimPath
// preloaded; its exit status (0 when it passed), or -1.
int rerunPreloaded(const std::string& shimPath);
// Fills the disk under prefix (nth > 0: only the nth write or file creation there fails, from
// now on); an empty prefix gives the room back. Needs the shim.
void fill(const std::string& prefix, long nth = 0);
void makeRoom();
// Makes the folder read-only instead: writes, new files, removals and renames there fail.
void makeReadOnly(const std::string& prefix);
// Writes and creations under the prefix since the fill, and how many of them failed.
long points();
long failures();

}  // namespace testsupport::fulldisk

// Opens a test case that needs the full disk: without the shim the case runs again with it
// and passes when that run passed.
#define PARVOLUX_WITH_FULL_DISK(shimPath)                                                      \
    if (!testsupport::fulldisk::loaded()) {                                                    \
        ASSERT_EQ(0, testsupport::fulldisk::rerunPreloaded(shimPath));                         \
        return;                                                                                \
    }
