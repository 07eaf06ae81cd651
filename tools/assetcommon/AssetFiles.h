#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// Prints "error: <file>: <message>" on standard error, the one form every asset tool uses so
// a failed build step names the source at fault.
void reportError(const std::string& file, const std::string& message);

// Whole file into bytes; false (and reported) when it cannot be read.
bool readFile(const std::string& path, std::vector<std::uint8_t>* bytes);
bool readTextFile(const std::string& path, std::string* text);

// Writes beside the target and renames over it, so an interrupted step never leaves a
// half-written bundle file. Creates missing parent folders. Reports and returns false on failure.
bool writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes);
bool writeFileAtomically(const std::string& path, const std::string& text);

// The last path component without its extension: "art/block.svg" -> "block".
std::string fileStem(const std::string& path);

// The standard base64 text (with "=" padding) of the bytes.
std::string toBase64(const std::vector<std::uint8_t>& bytes);

}  // namespace tools
