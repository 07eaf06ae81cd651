// One libFuzzer entry per reader; the build picks the reader with PARVOLUX_FUZZ_<NAME>.

#include "engine/foundation/ZipUtils.h"
#include "engine/platform/Image.h"
#include "engine/platform/PropertyList.h"
#include "engine/platform/TGALoader.h"
#include "engine/platform/ZipEntry.h"
#include "game/data/StatisticsFile.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Decodes with an image method from an exactly sized copy (so overreads are caught).
template <typename Method>
void decode(const uint8_t* data, size_t size, Method method)
{
    std::vector<unsigned char> exact(data, data + size);
    auto* image = new engine::Image();
    (image->*method)(exact.data(), static_cast<int64_t>(exact.size()));
    image->release();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Parse failures are logged by design; the fuzzer does not need to see them.
    std::freopen("/dev/null", "w", stdout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
#if defined(PARVOLUX_FUZZ_PLIST_XML)
    engine::Value root;
    engine::plist::parseXml(data, size, &root);
    std::string text;
    engine::plist::writeXml(root, &text);
#elif defined(PARVOLUX_FUZZ_PLIST_BINARY)
    engine::Value root;
    engine::plist::parseBinary(data, size, &root);
#elif defined(PARVOLUX_FUZZ_PNG)
    decode(data, size, &engine::Image::initWithPngData);
#elif defined(PARVOLUX_FUZZ_JPEG)
    decode(data, size, &engine::Image::initWithJpgData);
#elif defined(PARVOLUX_FUZZ_TIFF)
    decode(data, size, &engine::Image::initWithTiffData);
#elif defined(PARVOLUX_FUZZ_WEBP)
    decode(data, size, &engine::Image::initWithWebpData);
#elif defined(PARVOLUX_FUZZ_PVR)
    decode(data, size, &engine::Image::initWithPVRData);
#elif defined(PARVOLUX_FUZZ_KTX)
    decode(data, size, &engine::Image::initWithATITCData);
#elif defined(PARVOLUX_FUZZ_DDS)
    decode(data, size, &engine::Image::initWithS3TCData);
#elif defined(PARVOLUX_FUZZ_PKM)
    decode(data, size, &engine::Image::initWithETCData);
#elif defined(PARVOLUX_FUZZ_TGA)
    std::vector<uint8_t> exact(data, data + size);
    engine::ImageTGA* tga = engine::tgaLoadBuffer(exact.data(), exact.size());
    if (tga != nullptr && tga->status == engine::ImageTGA::OK) {
        auto* image = new engine::Image();
        image->initWithTGAData(tga);
        image->release();
    }
    engine::tgaDestroy(tga);
#elif defined(PARVOLUX_FUZZ_GZIP_ZPK)
    // The whole entry path: unwrapping, detection and whichever decoder the bytes select.
    decode(data, size, &engine::Image::initWithImageData);
    std::vector<unsigned char> exact(data, data + size);
    unsigned char* out = nullptr;
    if (engine::ZipUtils::isZPKBuffer(exact.data(), static_cast<int64_t>(exact.size()))) {
        engine::ZipUtils::inflateZPKBuffer(exact.data(), static_cast<int64_t>(exact.size()), &out);
    } else {
        engine::ZipUtils::inflateMemory(exact.data(), static_cast<int64_t>(exact.size()), &out);
    }
    std::free(out);
#elif defined(PARVOLUX_FUZZ_ZIP)
    // The archive reader opens files: each input becomes a file in memory-backed storage.
    static const std::string path = "/dev/shm/parvolux-fuzz-zip-" + std::to_string(getpid());
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    int64_t length = 0;
    for (const char* name : {"a", "dir/Entry.txt"}) {
        std::free(engine::readZipEntry(path, name, &length));
    }
#elif defined(PARVOLUX_FUZZ_STATISTICS_FILE)
    // Whatever parses must write back to bytes that parse to the same thing, and the byte
    // merge must stay inside both buffers.
    std::vector<unsigned char> exact(data, data + size);
    auto snapshot = StatisticsSnapshot::parse(exact.data(), static_cast<int64_t>(exact.size()));
    engine::Data input;
    input.copy(exact.data(), static_cast<int64_t>(exact.size()));
    if (snapshot != nullptr) {
        const engine::Data written = snapshot->serialize();
        auto again = StatisticsSnapshot::parse(written.getBytes(), written.getSize());
        if (again == nullptr) {
            std::abort();
        }
        const engine::Data rewritten = again->serialize();
        if (rewritten.getSize() != written.getSize() ||
            std::memcmp(rewritten.getBytes(), written.getBytes(),
                        static_cast<size_t>(written.getSize())) != 0) {
            std::abort();
        }
        snapshot->merge(*again);
        StatisticsSnapshot::mergeFiles(written, input);
    }
    StatisticsSnapshot::mergeFiles(input, input);
#else
#error "no fuzz target selected"
#endif
    return 0;
}
