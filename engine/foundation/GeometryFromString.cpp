/*
 * Parses brace-delimited number text into Vec2, Size and Rect: the public functions call the
 * detail parsers, which split brace groups through splitWithForm and turn each piece into a float
 * with utils::atof. Every failure leaves the output array zeroed, so malformed text yields a zero
 * point, size or rect.
 */
#include "engine/foundation/GeometryFromString.h"

#include "engine/foundation/Utils.h"

namespace engine {

namespace {

float pieceToFloat(const std::string& piece)
{
    return static_cast<float>(utils::atof(piece.c_str()));
}

}  // namespace

Vec2 PointFromString(const std::string& text)
{
    // The parse result is ignored: on failure parsePairText has already zeroed the numbers.
    std::array<float, 2> numbers;
    detail::parsePairText(text, numbers);
    return Vec2(numbers[0], numbers[1]);
}

Size SizeFromString(const std::string& text)
{
    std::array<float, 2> numbers;
    detail::parsePairText(text, numbers);
    return Size(numbers[0], numbers[1]);
}

Rect RectFromString(const std::string& text)
{
    std::array<float, 4> numbers;
    detail::parseRectText(text, numbers);
    return Rect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

bool splitWithForm(const std::string& content, std::vector<std::string>& pieces)
{
    pieces.clear();
    if (content.empty()) {
        return false;
    }
    const size_t open = content.find('{');
    const size_t close = content.find('}');
    // Only the first brace of each kind is used, so any text after the first "}" is ignored.
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return false;
    }
    const std::string inner = content.substr(open + 1, close - open - 1);
    // Nested or stray braces inside fail here: "{{1,2}" gives the inner text "{1,2".
    if (inner.empty() || inner.find_first_of("{}") != std::string::npos) {
        return false;
    }
    size_t start = 0;
    for (;;) {
        const size_t comma = inner.find(',', start);
        if (comma == std::string::npos) {
            pieces.push_back(inner.substr(start));
            break;
        }
        pieces.push_back(inner.substr(start, comma - start));
        start = comma + 1;
    }
    // Worked: "{3,4}" splits into "3" and "4"; "{1,2,3}" gives three pieces and "{,2}" an empty
    // first one, so both fail.
    if (pieces.size() != 2 || pieces[0].empty() || pieces[1].empty()) {
        pieces.clear();
        return false;
    }
    return true;
}

namespace detail {

bool parsePairText(const std::string& text, std::array<float, 2>& out)
{
    // Zeroed first so that every false return leaves zeros.
    out = {};
    std::vector<std::string> pieces;
    if (!splitWithForm(text, pieces)) {
        return false;
    }
    out = {pieceToFloat(pieces[0]), pieceToFloat(pieces[1])};
    return true;
}

bool parseRectText(const std::string& text, std::array<float, 4>& out)
{
    out = {};
    if (text.empty()) {
        return false;
    }
    // The outer braces hold the point part and the size part; the third "}" closes them.
    const size_t open = text.find('{');
    const size_t firstClose = text.find('}');
    if (open == std::string::npos || firstClose == std::string::npos) {
        return false;
    }
    // Three closing braces are required: one for each inner pair and one for the outer braces.
    const size_t secondClose = text.find('}', firstClose + 1);
    if (secondClose == std::string::npos) {
        return false;
    }
    const size_t thirdClose = text.find('}', secondClose + 1);
    if (thirdClose == std::string::npos || thirdClose < open) {
        return false;
    }
    const std::string inner = text.substr(open + 1, thirdClose - open - 1);
    const size_t pointEnd = inner.find('}');
    if (pointEnd == std::string::npos) {
        return false;
    }
    // Searching from the point pair's closing brace finds the comma between the pairs, not the one
    // inside the point.
    const size_t comma = inner.find(',', pointEnd);
    if (comma == std::string::npos) {
        return false;
    }
    std::vector<std::string> point;
    std::vector<std::string> size;
    // Worked: for "{{1,2},{3,4}}" the inner text is "{1,2},{3,4}", pointEnd is 4 and the comma is
    // 5, so "{1,2}" and "{3,4}" are split on their own.
    if (!splitWithForm(inner.substr(0, comma), point) ||
        !splitWithForm(inner.substr(comma + 1), size)) {
        return false;
    }
    out = {pieceToFloat(point[0]), pieceToFloat(point[1]), pieceToFloat(size[0]),
           pieceToFloat(size[1])};
    return true;
}

}  // namespace detail
}  // namespace engine
