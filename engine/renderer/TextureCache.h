#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/foundation/Ref.h"
#include "engine/renderer/Texture2D.h"

namespace engine {

class Image;

// Shares one texture per image file, keyed by the file's full path. Loads synchronously or on
// loader threads that only read and decode, several files at once; uploads and callbacks run
// on the main thread, in the order of the requests, from a step on the director's scheduler.
class TextureCache : public Ref {
public:
    // Suffix of the separate alpha image of an ETC1 texture.
    static const std::string etc1AlphaFileSuffix;

    TextureCache();
    ~TextureCache() override;

    virtual std::string getDescription() const;

    Texture2D* addImage(const std::string& path);
    Texture2D* addImage(Image* image, const std::string& key);
    virtual void addImageAsync(const std::string& path,
                               const std::function<void(Texture2D*)>& callback);
    void addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback,
                       const std::string& callbackKey);
    virtual void unbindImageAsync(const std::string& callbackKey);
    virtual void unbindAllImageAsync();

    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    // Gives back every texture that nothing but the cache holds (no sprite, frame, atlas or
    // screen); answers how many went. A later addImage of the file loads it again. A texture
    // loaded ahead by an addImageAsync without a callback stays until an addImage takes it:
    // it was asked for because a screen is about to use it.
    size_t removeUnusedTextures();
    // The same on a later scheduler tick, once however often it is asked before then: nodes
    // that a screen drops in this frame may still wait in the frame's autorelease pool. The
    // heap's free pages then go back to the system (giveBackFreeMemory).
    void removeUnusedTexturesSoon();
    std::string getTextureFilePath(Texture2D* texture) const;
    std::string getCachedTextureInfo() const;
    size_t getTextureCount() const { return textures_.size(); }

    // Stops the loader threads; must run before the cache goes.
    void waitForQuit();
    // How many loader threads decode at once (at least one).
    static int loaderThreadCount();

    // The scheduled main-thread step: uploads decoded images, one a tick, and calls their
    // callbacks in the order of the requests.
    void addImageAsyncCallBack(float dt);

private:
    struct AsyncStruct;

    void loadImage();
    // Reads and decodes the request's file (any thread), then marks it decoded.
    void decode(AsyncStruct* request);
    // addImage of a file with a pending request: takes the request's decode, waiting for the
    // loader that has it, and uploads it now.
    Texture2D* addDecodedImage(AsyncStruct* request, const std::string& path);
    // Uploads a decoded request and caches the texture under its file; null when the file did
    // not decode or the texture cannot be made.
    Texture2D* cacheDecoded(AsyncStruct* request, Texture2D::PixelFormat format,
                            const std::string& ninePatchPath);
    void parseNinePatchImage(Image* image, Texture2D* texture, const std::string& path);
    // The companion alpha texture of an ETC image, or nothing.
    void attachAlphaTexture(Texture2D* texture, Image* alphaImage, Texture2D::PixelFormat format);
    std::unordered_map<std::string, Texture2D*>::const_iterator findEntry(
        const std::string& key) const;

    bool startLoaders();

    std::vector<std::thread> loadingThreads_;    // made on the first async request
    std::deque<AsyncStruct*> requestQueue_;      // guarded by requestMutex_
    std::deque<AsyncStruct*> asyncStructQueue_;  // every pending request; main thread only
    std::mutex requestMutex_;
    std::mutex responseMutex_;
    std::condition_variable sleepCondition_;
    std::condition_variable decodedCondition_;  // with responseMutex_: a request was decoded
    bool needQuit_ = false;  // guarded by requestMutex_
    int asyncRefCount_ = 0;
    bool stepScheduled_ = false;
    bool removalScheduled_ = false;
    std::unordered_map<std::string, Texture2D*> textures_;  // each retained
    std::unordered_set<std::string> untaken_;  // loaded ahead, not yet taken by an addImage
};

}  // namespace engine
