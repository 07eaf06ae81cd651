#include "FilesTestSupport.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace filestest {

void FileLayerTest::SetUp()
{
    engine::FileUtils::destroyInstance();
    files_ = static_cast<engine::FileUtilsApple*>(engine::FileUtils::getInstance());
    files_->setBundlePath(bundle_.path());
    files_->setDocumentsPath(documents_.path());
}

void FileLayerTest::TearDown()
{
    engine::FileUtils::destroyInstance();
}

void DirectorFileLayerTest::SetUp()
{
    FileLayerTest::SetUp();
    director_ = engine::Director::getInstance();
}

void DirectorFileLayerTest::TearDown()
{
    director_->end();
    director_->mainLoop();
    FileLayerTest::TearDown();
}

std::string FileLayerTest::addToBundle(const std::string& relativePath, const std::string& bytes)
{
    const std::string path = bundle_.file(relativePath);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    writeFile(path, bytes);
    return path;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool sameValue(const engine::Value& a, const engine::Value& b)
{
    using Type = engine::Value::Type;
    if (a.getType() != b.getType()) {
        return false;
    }
    switch (a.getType()) {
        case Type::NONE:
            return true;
        case Type::FLOAT:
        case Type::DOUBLE:
            return (std::isnan(a.asDouble()) && std::isnan(b.asDouble())) ||
                   a.asDouble() == b.asDouble();
        case Type::VECTOR: {
            const auto& x = a.asValueVector();
            const auto& y = b.asValueVector();
            if (x.size() != y.size()) {
                return false;
            }
            for (size_t i = 0; i < x.size(); ++i) {
                if (!sameValue(x[i], y[i])) {
                    return false;
                }
            }
            return true;
        }
        case Type::MAP: {
            const auto& x = a.asValueMap();
            const auto& y = b.asValueMap();
            if (x.size() != y.size()) {
                return false;
            }
            for (const auto& entry : x) {
                const auto other = y.find(entry.first);
                if (other == y.end() || !sameValue(entry.second, other->second)) {
                    return false;
                }
            }
            return true;
        }
        default:
            return a.asString() == b.asString();
    }
}

}  // namespace filestest
