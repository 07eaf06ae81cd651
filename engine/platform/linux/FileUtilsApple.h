#pragma once

#include "engine/platform/FileUtils.h"

#include <string>

namespace engine {

// The file layer of this platform. Its bundle is the read-only resource folder and its
// Documents folder the default writable folder; both start at the desktop defaults and the
// platform layer sets the folders it was given. Property lists are read from XML or binary
// form and written as XML.
class FileUtilsApple : public FileUtils {
public:
    FileUtilsApple();
    ~FileUtilsApple() override;

    // Where relative names are looked up; a "/" is added when missing.
    void setBundlePath(const std::string& bundlePath);
    std::string getBundlePath() const;
    // The default writable folder; a "/" is added when missing. Created on first use.
    void setDocumentsPath(const std::string& documentsPath);

    std::string getWritablePath() const override;
    ValueMap getValueMapFromFile(const std::string& filename) override;
    ValueMap getValueMapFromData(const char* filedata, int64_t filesize) override;
    bool writeToFile(const ValueMap& dict, const std::string& fullPath) override;
    ValueVector getValueVectorFromFile(const std::string& filename) override;

protected:
    void restoreDefaults() override;
    bool isFileExistInternal(const std::string& path) const override;
    std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                   const std::string& filename) override;
    void valueMapCompact(ValueMap& valueMap) override;
    void valueVectorCompact(ValueVector& valueVector) override;

private:
    std::string bundlePath_;     // ends in "/"
    std::string documentsPath_;  // ends in "/"
};

}  // namespace engine
