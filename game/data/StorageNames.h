#pragma once

#include <string>

// The names of the stored files in the synced and local folders: a stored file is "pvms_" +
// its file name; another device's version of it, left by a sync tool, is its stored name
// followed by ".conflict" and anything; a file kept aside as damaged has ".corrupt-" and a
// time stamp added, and one that a reset of the progress found but could not read has
// ".reset-" and a time stamp added (its bytes stay, unseen, and no load merges them back).
// Names come from folder listings, so nothing here trusts their length or content.
namespace storagenames {

constexpr const char* kPrefix = "pvms_";
constexpr const char* kConflictMark = ".conflict";
constexpr const char* kKeptAsideMark = ".corrupt-";
constexpr const char* kResetAsideMark = ".reset-";

std::string fileNameToStorageName(const std::string& name);
// The name without the prefix when it has it, else unchanged.
std::string storageNameToFileName(const std::string& name);
// The last component of a path.
std::string lastComponent(const std::string& path);
// Whether the last component of the path starts with the prefix.
bool isStorageName(const std::string& path);
// Whether the name was given to a file kept aside, as damaged or at a reset.
bool isKeptAside(const std::string& name);
// Whether entry (a folder entry's name) is another version of the stored file storedName and
// is to be merged into it: one kept aside is not, whatever version it was.
bool isConflictVersionOf(const std::string& storedName, const std::string& entry);
// Whether entry is a stored file of its own to move into the cloud: neither another version
// nor a file kept aside.
bool isDocumentName(const std::string& entry);

}  // namespace storagenames
