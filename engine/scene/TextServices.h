#pragma once

#include "engine/foundation/Data.h"
#include "engine/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <string>

namespace engine {

class Texture2D;

// What the fonts need from the rest of the engine: file bytes, full paths, images, the content
// scale factor and the director's event dispatcher, reached through this one place.
namespace TextServices {

using FileReader = std::function<Data(const std::string& fullPath)>;

// Replaces how font files are read; returns the previous reader. An empty reader restores
// plain file reading.
FileReader setFileReader(FileReader reader);

Data getDataFromFile(const std::string& fullPath);
// The file's size in bytes, or -1 when it is unknown (no such file, or an installed reader).
int64_t getFileSize(const std::string& fullPath);
std::string getStringFromFile(const std::string& fullPath);
// A property list read through the current reader; empty when it cannot be read.
ValueMap getValueMapFromFile(const std::string& fullPath);
std::string fullPathForFilename(const std::string& filename);
// Resolves filename next to relativeFile (the folder of a .fnt or .plist file).
std::string fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile);

// The image through the director's texture cache; null without a director or when it cannot be
// loaded.
Texture2D* addImage(const std::string& path);

// The director's, or 1 before there is a director.
float getContentScaleFactor();

void dispatchCustomEvent(const std::string& eventName, void* userData);

}  // namespace TextServices
}  // namespace engine
