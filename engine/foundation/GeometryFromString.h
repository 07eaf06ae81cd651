#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/foundation/Rect.h"
#include "engine/foundation/Size.h"
#include "engine/foundation/Vec2.h"

namespace engine {

// Sprite-sheet geometry: "{x,y}", "{w,h}" and "{{x,y},{w,h}}". Spaces around the numbers are
// ignored; any malformed text gives zeros.
Vec2 PointFromString(const std::string& text);
Size SizeFromString(const std::string& text);
Rect RectFromString(const std::string& text);

// Splits the text between the first "{" and the first "}" on "," into pieces. Succeeds only
// with exactly two non-empty pieces and nothing nested; on failure pieces is empty.
bool splitWithForm(const std::string& content, std::vector<std::string>& pieces);

namespace detail {

// The numbers of "{a,b}"; false (and zeros) on malformed text.
bool parsePairText(const std::string& text, std::array<float, 2>& out);
// The numbers of "{{x,y},{w,h}}" in that order; false (and zeros) on malformed text.
bool parseRectText(const std::string& text, std::array<float, 4>& out);

}  // namespace detail
}  // namespace engine
