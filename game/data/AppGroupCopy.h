#pragma once

#include <string>

// Copies of the settings and progress files in the shared app-group folder, refreshed each
// launch so that another edition of the game on the device can pick them up.
class AppGroupCopy {
public:
    // The files copied, in order.
    static constexpr int kFileCount = 15;
    static const char* const kFiles[kFileCount];
    static constexpr const char* kGroupId = "group.com.morvantic.parvolo";
    static constexpr const char* kFullEditionName = "Parvolux";

    // Copies one file of the writable folder into the app group's "full" folder when appName
    // is "Parvolux", else into "free" (the folder must exist); atomic. False, logged, when the
    // source is missing or the copy failed.
    static bool rewriteSaveFile(const std::string& fileName, const std::string& appName);
    // All the files in order; answers how many were copied.
    static int rewriteAll(const std::string& appName);

    AppGroupCopy() = delete;
};
