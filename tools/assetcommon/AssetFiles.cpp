/*
 * Shared file helpers for the asset tools: reading whole files, writing them through a ".part"
 * file beside the target that is then renamed over it, taking a path's stem, and encoding bytes as
 * base64. Every failure is printed through reportError, so callers only check the returned bool.
 * The text forms of reading and writing convert and forward to the byte forms.
 */
#include "tools/assetcommon/AssetFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tools {

void reportError(const std::string& file, const std::string& message)
{
    // Trailing newlines and spaces are stripped, so "no such file\n " prints as "no such file" and
    // each report stays on one line.
    std::string text = message;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    std::fprintf(stderr, "error: %s: %s\n", file.c_str(), text.c_str());
}

bool readFile(const std::string& path, std::vector<std::uint8_t>* bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reportError(path, std::string("cannot read: ") + std::strerror(errno));
        return false;
    }
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Only bad() is checked, since reaching the end of the file is how the copy normally stops.
    if (in.bad()) {
        reportError(path, "read failed");
        return false;
    }
    return true;
}

bool readTextFile(const std::string& path, std::string* text)
{
    std::vector<std::uint8_t> bytes;
    if (!readFile(path, &bytes)) {
        return false;
    }
    text->assign(bytes.begin(), bytes.end());
    return true;
}

bool writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::error_code ec;
    const std::filesystem::path target(path);
    if (target.has_parent_path()) {
        std::filesystem::create_directories(target.parent_path(), ec);
        if (ec) {
            reportError(path, "cannot create folder: " + ec.message());
            return false;
        }
    }
    // The temporary sits in the same folder as the target, so the rename stays on one filesystem;
    // a leftover ".part" from an earlier run is truncated by "wb".
    const std::string temporary = path + ".part";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (out == nullptr) {
        reportError(path, std::string("cannot write: ") + std::strerror(errno));
        return false;
    }
    // An empty vector skips fwrite and still leaves an empty file.
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // Buffered bytes may only fail to reach the disk at fclose, so its result counts as part of
    // the write.
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed) {
        std::remove(temporary.c_str());
        reportError(path, "write failed");
        return false;
    }
    std::filesystem::rename(temporary, target, ec);
    if (ec) {
        std::remove(temporary.c_str());
        reportError(path, "cannot rename into place: " + ec.message());
        return false;
    }
    return true;
}

bool writeFileAtomically(const std::string& path, const std::string& text)
{
    return writeFileAtomically(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::string fileStem(const std::string& path)
{
    return std::filesystem::path(path).stem().string();
}

std::string toBase64(const std::vector<std::uint8_t>& bytes)
{
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Each 3 bytes become 4 characters, with a partial group rounded up: 5 bytes reserve (7 / 3) *
    // 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Written as i + 2 < size so that inputs shorter than 3 bytes do not underflow; 4 bytes give
    // one full group and then i = 3.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One leftover byte yields two characters plus "==", two leftover bytes yield three plus "=".
    if (i + 1 == bytes.size()) {
        const unsigned v = bytes[i] << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

}  // namespace tools
