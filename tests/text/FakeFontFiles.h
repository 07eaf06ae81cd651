/*
 * Replaces the text services' file reader, for its own lifetime, with one that serves bytes from
 * the files map and counts every request in reads. The previous reader is put back when it is
 * destroyed.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/scene/TextServices.h"

namespace texttest {

// Serves in-memory files to the fonts by name and counts how often each is read.
class FakeFontFiles {
public:
    FakeFontFiles()
    {
        // The lambda captures this, which is why copying is deleted. A path with no entry still
        // counts as a read and yields an empty Data.
        previous_ = engine::TextServices::setFileReader([this](const std::string& path) {
            reads[path] += 1;
            engine::Data data;
            auto found = files.find(path);
            if (found != files.end()) {
                data.copy(found->second.data(), static_cast<int64_t>(found->second.size()));
            }
            return data;
        });
    }
    // Restoring the saved reader lets fakes nest, provided they are destroyed in reverse order.
    ~FakeFontFiles() { engine::TextServices::setFileReader(previous_); }
    FakeFontFiles(const FakeFontFiles&) = delete;
    FakeFontFiles& operator=(const FakeFontFiles&) = delete;

    void put(const std::string& path, const std::string& text)
    {
        files[path] = std::vector<uint8_t>(text.begin(), text.end());
    }

    std::map<std::string, std::vector<uint8_t>> files;
    std::map<std::string, int> reads;

private:
    engine::TextServices::FileReader previous_;
};

}  // namespace texttest
