#pragma once

#include <string>
#include <vector>

namespace tools {

// Appends the code points of a UTF-8 text; false when it is not valid UTF-8 (overlong forms,
// surrogates and values above U+10FFFF included).
bool decodeUtf8(const std::string& text, std::vector<char32_t>* codePoints);
std::string encodeUtf8(char32_t codePoint);

}  // namespace tools
