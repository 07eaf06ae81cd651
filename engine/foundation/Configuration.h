#pragma once

#include "engine/foundation/Ref.h"
#include "engine/foundation/TextureCapabilities.h"
#include "engine/foundation/Value.h"

#include <string>

namespace engine {

class EventCustom;

// The engine version text, as the configuration and the console report it.
const char* engineVersion();

// Build facts and GPU capabilities. The GPU facts are gathered when the director receives its
// GL view; before that every capability reads false or 0.
class Configuration : public Ref, public TextureCapabilities {
public:
    // Created (and initialised) on first use; null only when no memory can be had.
    static Configuration* getInstance();
    static void destroyInstance();

    bool init();

    // Reads the GL strings, limits and extensions. Needs a current GL context: without one
    // (GL answers no version) nothing changes and the result is false.
    bool gatherGPUInfo();

    // The value under the key, or the given default when the key is absent.
    const Value& getValue(const std::string& key, const Value& defaultValue = Value::Null) const;
    void setValue(const std::string& key, const Value& value);
    // The whole dictionary as text.
    std::string getInfo() const;

    int getMaxTextureSize() const { return maxTextureSize_; }
    int getMaxTextureUnits() const { return maxTextureUnits_; }
    int getMaxSamplesAllowed() const { return maxSamplesAllowed_; }
    bool supportsNPOT() const override { return supportsNPOT_; }
    bool supportsPVRTC() const override { return supportsPVRTC_; }
    // ETC1 and S3TC data are decoded in software, never uploaded compressed.
    bool supportsETC() const override { return false; }
    bool supportsS3TC() const override { return false; }
    bool supportsATITC() const override { return supportsATITC_; }
    bool supportsBGRA8888() const override { return supportsBGRA8888_; }
    bool supportsDiscardFramebuffer() const { return supportsDiscardFramebuffer_; }
    bool supportsShareableVAO() const { return supportsShareableVAO_; }
    bool supportsMapBuffer() const { return supportsOESMapBuffer_; }
    bool supportsOESDepth24() const { return supportsOESDepth24_; }
    bool supportsOESPackedDepthStencil() const { return supportsOESPackedDepthStencil_; }
    int getMaxSupportDirLightInShader() const { return maxDirLightInShader_; }
    int getMaxSupportPointLightInShader() const { return maxPointLightInShader_; }
    int getMaxSupportSpotLightInShader() const { return maxSpotLightInShader_; }

    // Whether the space-separated extension list holds the name as a whole token.
    static bool hasExtension(const char* extensions, const char* name);

    static constexpr const char* kVersionKey = "engine.version";

protected:
    Configuration();
    ~Configuration() override;

private:
    bool checkForGLExtension(const char* name) const;

    int maxTextureSize_ = 0;
    bool supportsPVRTC_ = false;
    bool supportsETC1_ = false;
    bool supportsS3TC_ = false;
    bool supportsATITC_ = false;
    bool supportsNPOT_ = false;
    bool supportsBGRA8888_ = false;
    bool supportsDiscardFramebuffer_ = false;
    bool supportsShareableVAO_ = false;
    bool supportsOESMapBuffer_ = false;
    bool supportsOESDepth24_ = false;
    bool supportsOESPackedDepthStencil_ = false;
    int maxSamplesAllowed_ = 0;
    int maxTextureUnits_ = 0;
    const char* glExtensions_ = nullptr;  // weak: owned by GL
    int maxDirLightInShader_ = 1;
    int maxPointLightInShader_ = 1;
    int maxSpotLightInShader_ = 1;
    ValueMap valueDict_;
    EventCustom* loadedEvent_ = nullptr;  // owned
};

}  // namespace engine
