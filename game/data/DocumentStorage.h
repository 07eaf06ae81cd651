#pragma once

#include "game/data/LocalStorage.h"

#include <vector>

// The stored files as documents with versions: a save merges the new bytes with the file in
// place through the delegate, and other versions of a file (siblings named
// "<stored name>.conflict..." left by a sync tool) are merged into it, in name order, and
// removed whenever the file is loaded or saved.
class DocumentStorage : public LocalStorage {
public:
    static constexpr const char* kConflictMark = ".conflict";

    using LocalStorage::LocalStorage;

    StoredFile loadFileAtURL(const std::string& path) override;
    engine::Data saveFileAtURL(const std::string& path, const engine::Data& plain) override;

    // The other versions of the file, in name order.
    static std::vector<std::string> conflictVersionsOf(const std::string& path);
    // Merges every other version into current, writes the result and removes the versions;
    // returns what was written (current unchanged when nothing could be merged or written).
    engine::Data solveConflictAtURL(const std::string& path, engine::Data current);
};
