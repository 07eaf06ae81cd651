#pragma once

#include "game/data/LocalStorage.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The stored files as documents with versions: a save merges the new bytes with the file in
// place through the delegate, and other versions of a file (siblings named
// "<stored name>.conflict..." left by a sync tool) are merged into it, in name order, and
// removed whenever the file is loaded or saved. A version is removed only once it was read
// and its content is in the file: one that cannot be read stays where it is and is tried
// again at a later load or save; a damaged one is kept aside once. A delete ends the file
// and every other version alike: what it reads goes, what it cannot read is kept aside (see
// storagenames) rather than removed unseen or left to be merged back by a later load.
class DocumentStorage : public LocalStorage {
public:
    static constexpr const char* kConflictMark = storagenames::kConflictMark;
    // Versions taken in one pass, each read whole (at most datafiles::kStatisticsFileLimit) and
    // merged before the next; more wait for a later pass.
    static constexpr size_t kMaxConflictVersions = 256;

    using LocalStorage::LocalStorage;

    StoredFile loadFileAtURL(const std::string& path) override;
    engine::Data saveFileAtURL(const std::string& path, const engine::Data& plain) override;

    // The other versions of the file (none kept aside), at most kMaxConflictVersions, in name
    // order.
    static std::vector<std::string> conflictVersionsOf(const std::string& path);
    // Merges every other version into current, writes the result and removes the versions;
    // returns what was written: null when the merge could not be written (the versions then
    // stay) or there was nothing to write.
    engine::Data solveConflictAtURL(const std::string& path, engine::Data current);
    // The delete, at once on the calling thread (what the worker runs): true when nothing is
    // left under the file's name or a version's for a later load or save to merge.
    static bool deleteFileAtURL(const std::string& path);

protected:
    // The names of the folder's entries that takes accepts, at most most of them, in name
    // order; *more tells whether the folder held others it would have accepted (they wait for
    // a later pass).
    static std::vector<std::string> entriesOf(const std::string& folder,
                                              const std::function<bool(const std::string&)>& takes,
                                              size_t most, bool* more);
    std::function<bool()> deleteWork(const std::string& path) const override;

private:
    // Merges every other version of the file that can be read into current, in name order;
    // the versions whose content is now in it (or that were empty) go to *merged.
    engine::Data mergeVersions(const std::string& path, engine::Data current,
                               std::vector<std::string>* merged);
    // Writes the merge (when there is one) and then removes the merged versions; false, with
    // the versions left, when it could not be written.
    bool writeMerged(const std::string& path, const engine::Data& current,
                     const std::vector<std::string>& merged);
};
