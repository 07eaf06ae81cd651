#include "engine/renderer/TextureCache.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <system_error>

#include "engine/foundation/CallbackGuards.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Scheduler.h"
#include "engine/platform/Image.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Memory.h"
#include "engine/renderer/NinePatchImageParser.h"
#include "engine/renderer/RenderHost.h"

namespace engine {

const std::string TextureCache::etc1AlphaFileSuffix = "@alpha";

namespace {

// Each line of the cached-texture report is formatted into this many bytes.
constexpr size_t kInfoLineBytes = 4096;
// The scheduler key of the deferred removal of unused textures.
constexpr const char* kRemoveUnusedKey = "TextureCache::removeUnusedTextures";
// More loaders than this only compete with the main thread and the GL driver's own threads.
constexpr unsigned kMaxLoaderThreads = 4;

SchedulerSelector callbackStep()
{
    return static_cast<SchedulerSelector>(&TextureCache::addImageAsyncCallBack);
}

// A new texture holding the image in format (one reference, the caller's), or null when it
// cannot be made or uploaded.
Texture2D* newTextureFromImage(Image* image, Texture2D::PixelFormat format)
{
    auto* texture = new (std::nothrow) Texture2D();
    if (texture != nullptr && !texture->initWithImage(image, format)) {
        texture->release();
        return nullptr;
    }
    return texture;
}

}  // namespace

struct TextureCache::AsyncStruct {
    std::string filename;
    std::function<void(Texture2D*)> callback;
    std::string callbackKey;
    Image image;
    Image imageAlpha;
    Texture2D::PixelFormat pixelFormat;
    bool ahead = false;  // asked for with no callback: loaded ahead of its use
    bool loadSuccess = false;
    bool decoded = false;  // guarded by responseMutex_: a loader is done with it
};

TextureCache::TextureCache() = default;

TextureCache::~TextureCache()
{
    // A cache that goes while loads are pending must not leave its step on the scheduler,
    // nor a removal it was asked for.
    if (stepScheduled_ || removalScheduled_) {
        if (Scheduler* scheduler = renderHost().getScheduler()) {
            scheduler->unschedule(callbackStep(), this);
            scheduler->unschedule(kRemoveUnusedKey, this);
        }
    }
    // A loader may still hold a request: the loaders go before the requests do.
    if (!loadingThreads_.empty()) {
        waitForQuit();
    }
    for (auto& entry : textures_) {
        entry.second->release();
    }
    for (AsyncStruct* request : asyncStructQueue_) {
        delete request;
    }
}

std::string TextureCache::getDescription() const
{
    return "<TextureCache | Number of textures = " + std::to_string(textures_.size()) + ">";
}

Texture2D* TextureCache::addImage(const std::string& path)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(path);
    if (fullPath.empty()) {
        return nullptr;
    }
    auto it = textures_.find(fullPath);
    if (it != textures_.end()) {
        untaken_.erase(fullPath);
        return it->second;
    }
    // A file the loaders already have is not decoded a second time.
    for (AsyncStruct* request : asyncStructQueue_) {
        if (request->filename == fullPath) {
            return addDecodedImage(request, path);
        }
    }
    auto* image = new (std::nothrow) Image();
    if (image == nullptr || !image->initWithImageFile(fullPath)) {
        if (image != nullptr) {
            image->release();
        }
        return nullptr;
    }
    auto* texture = newTextureFromImage(image, Texture2D::getDefaultAlphaPixelFormat());
    if (texture == nullptr) {
        image->release();
        return nullptr;
    }
    textures_[fullPath] = texture;

    const std::string alphaPath = fullPath + etc1AlphaFileSuffix;
    if (image->getFileType() == Image::Format::ETC && files->isFileExist(alphaPath)) {
        auto* alphaImage = new (std::nothrow) Image();
        if (alphaImage != nullptr && alphaImage->initWithImageFile(alphaPath)) {
            attachAlphaTexture(texture, alphaImage, Texture2D::getDefaultAlphaPixelFormat());
        }
        if (alphaImage != nullptr) {
            alphaImage->release();
        }
    }
    parseNinePatchImage(image, texture, path);
    image->release();
    return texture;
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key)
{
    auto it = textures_.find(key);
    if (it != textures_.end()) {
        return it->second;
    }
    auto* texture = newTextureFromImage(image, Texture2D::getDefaultAlphaPixelFormat());
    if (texture == nullptr) {
        return nullptr;
    }
    textures_[key] = texture;
    return texture;
}

Texture2D* TextureCache::addDecodedImage(AsyncStruct* request, const std::string& path)
{
    bool queued = false;
    {
        std::lock_guard<std::mutex> lock(requestMutex_);
        auto waiting = std::find(requestQueue_.begin(), requestQueue_.end(), request);
        if (waiting != requestQueue_.end()) {
            requestQueue_.erase(waiting);
            queued = true;
        }
    }
    if (queued) {
        decode(request);  // no loader has reached it: waiting would take longer
    } else {
        std::unique_lock<std::mutex> lock(responseMutex_);
        decodedCondition_.wait(lock, [request] { return request->decoded; });
    }
    // The request itself is answered later by the step, with the texture made here.
    return cacheDecoded(request, Texture2D::getDefaultAlphaPixelFormat(), path);
}

Texture2D* TextureCache::cacheDecoded(AsyncStruct* request, Texture2D::PixelFormat format,
                                      const std::string& ninePatchPath)
{
    if (!request->loadSuccess) {
        return nullptr;
    }
    auto* texture = newTextureFromImage(&request->image, format);
    // A texture that fails to upload is not cached: the next request tries again.
    if (texture == nullptr) {
        return nullptr;
    }
    parseNinePatchImage(&request->image, texture, ninePatchPath);
    textures_[request->filename] = texture;
    if (request->imageAlpha.getFileType() == Image::Format::ETC) {
        attachAlphaTexture(texture, &request->imageAlpha, format);
    }
    return texture;
}

void TextureCache::attachAlphaTexture(Texture2D* texture, Image* alphaImage,
                                      Texture2D::PixelFormat format)
{
    auto* alphaTexture = newTextureFromImage(alphaImage, format);
    if (alphaTexture == nullptr) {
        return;
    }
    texture->setAlphaTexture(alphaTexture);
    alphaTexture->release();
}

void TextureCache::addImageAsync(const std::string& path,
                                 const std::function<void(Texture2D*)>& callback)
{
    addImageAsync(path, callback, path);
}

void TextureCache::addImageAsync(const std::string& path,
                                 const std::function<void(Texture2D*)>& callback,
                                 const std::string& callbackKey)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(path);
    auto it = textures_.find(fullPath);
    if (it != textures_.end()) {
        if (callback) {
            callback(it->second);
        }
        return;
    }
    if (fullPath.empty() || !files->isFileExist(fullPath)) {
        if (callback) {
            callback(nullptr);
        }
        return;
    }
    if (loadingThreads_.empty() && !startLoaders()) {
        log("TextureCache::addImageAsync: cannot start the loader for %s", path.c_str());
        if (callback) {
            callback(nullptr);
        }
        return;
    }
    if (asyncRefCount_ == 0) {
        Scheduler* scheduler = renderHost().getScheduler();
        if (scheduler != nullptr) {
            scheduler->schedule(callbackStep(), this, 0, false);
            stepScheduled_ = true;
        }
    }
    ++asyncRefCount_;
    auto* request = new AsyncStruct();
    request->filename = fullPath;
    request->callback = callback;
    request->ahead = !callback;
    request->callbackKey = callbackKey;
    request->pixelFormat = Texture2D::getDefaultAlphaPixelFormat();
    asyncStructQueue_.push_back(request);
    {
        std::lock_guard<std::mutex> lock(requestMutex_);
        requestQueue_.push_back(request);
    }
    sleepCondition_.notify_one();
}

void TextureCache::unbindImageAsync(const std::string& callbackKey)
{
    for (AsyncStruct* request : asyncStructQueue_) {
        if (request->callbackKey == callbackKey) {
            request->callback = nullptr;
        }
    }
}

void TextureCache::unbindAllImageAsync()
{
    for (AsyncStruct* request : asyncStructQueue_) {
        request->callback = nullptr;
    }
}

int TextureCache::loaderThreadCount()
{
    // One core stays with the main thread, which uploads what the loaders decode.
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores > 1 ? cores - 1 : 1u, 1u, kMaxLoaderThreads));
}

bool TextureCache::startLoaders()
{
    {
        std::lock_guard<std::mutex> lock(requestMutex_);
        needQuit_ = false;
    }
    const int count = loaderThreadCount();
    try {
        while (static_cast<int>(loadingThreads_.size()) < count) {
            loadingThreads_.emplace_back(&TextureCache::loadImage, this);
        }
    } catch (const std::system_error&) {
        // Fewer loaders only load more slowly; none at all cannot load.
    }
    return !loadingThreads_.empty();
}

void TextureCache::loadImage()
{
    for (;;) {
        AsyncStruct* request = nullptr;
        {
            std::unique_lock<std::mutex> lock(requestMutex_);
            sleepCondition_.wait(lock, [this] { return needQuit_ || !requestQueue_.empty(); });
            if (requestQueue_.empty()) {
                return;  // quit with nothing left to load
            }
            request = requestQueue_.front();
            requestQueue_.pop_front();
        }
        decode(request);
    }
}

void TextureCache::decode(AsyncStruct* request)
{
    request->loadSuccess = request->image.initWithImageFileThreadSafe(request->filename);
    if (request->loadSuccess && request->image.getFileType() == Image::Format::ETC) {
        const std::string alphaPath = request->filename + etc1AlphaFileSuffix;
        if (FileUtils::getInstance()->isFileExist(alphaPath)) {
            request->imageAlpha.initWithImageFileThreadSafe(alphaPath);
        }
    }
    {
        std::lock_guard<std::mutex> lock(responseMutex_);
        request->decoded = true;
    }
    decodedCondition_.notify_all();
}

void TextureCache::addImageAsyncCallBack(float /*dt*/)
{
    // Loaders finish in any order; answers go out in the order of the requests, so a request
    // decoded early waits for the older ones. One upload a tick: a software renderer spends
    // several milliseconds on each large one, and a batch of them in one frame is a visible
    // stall, where one a frame keeps the frames coming.
    bool uploaded = false;
    // A callback may let go of the cache (its last reference): it lives until the step ends.
    RefHold hold(this);
    while (!asyncStructQueue_.empty()) {
        AsyncStruct* request = asyncStructQueue_.front();
        {
            std::lock_guard<std::mutex> lock(responseMutex_);
            if (!request->decoded) {
                break;
            }
        }
        auto it = textures_.find(request->filename);
        const bool cachedBefore = it != textures_.end();
        if (!cachedBefore && uploaded) {
            break;
        }
        uploaded = uploaded || !cachedBefore;
        asyncStructQueue_.pop_front();

        Texture2D* texture = cachedBefore
                                 ? it->second
                                 : cacheDecoded(request, request->pixelFormat, request->filename);
        if (request->callback) {
            callCopy(request->callback, texture);
        } else if (request->ahead && texture != nullptr && !cachedBefore) {
            untaken_.insert(request->filename);
        }
        delete request;
        --asyncRefCount_;
        // Let go by that callback: the rest are dropped unanswered, as when a cache goes.
        if (getReferenceCount() == 1) {
            break;
        }
    }
    if (asyncRefCount_ == 0 && stepScheduled_) {
        if (Scheduler* scheduler = renderHost().getScheduler()) {
            scheduler->unschedule(callbackStep(), this);
        }
        stepScheduled_ = false;
    }
}

std::unordered_map<std::string, Texture2D*>::const_iterator TextureCache::findEntry(
    const std::string& key) const
{
    auto it = textures_.find(key);
    if (it == textures_.end()) {
        it = textures_.find(FileUtils::getInstance()->fullPathForFilename(key));
    }
    return it;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const
{
    auto it = findEntry(key);
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeTextureForKey(const std::string& key)
{
    auto it = findEntry(key);
    if (it != textures_.end()) {
        untaken_.erase(it->first);
        it->second->release();
        textures_.erase(it);
    }
}

void TextureCache::removeAllTextures()
{
    for (auto& entry : textures_) {
        entry.second->release();
    }
    textures_.clear();
    untaken_.clear();
}

size_t TextureCache::removeUnusedTextures()
{
    size_t removed = 0;
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->getReferenceCount() == 1 && untaken_.count(it->first) == 0) {
            log("TextureCache: removing unused texture: %s", it->first.c_str());
            it->second->release();
            it = textures_.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}

void TextureCache::removeUnusedTexturesSoon()
{
    Scheduler* scheduler = renderHost().getScheduler();
    if (scheduler == nullptr) {
        removeUnusedTextures();
        return;
    }
    removalScheduled_ = true;
    scheduler->schedule(
        [this](float) {
            removalScheduled_ = false;
            removeUnusedTextures();
            // The screen that went let go of more than its textures; what it held goes back
            // to the system too, or each screen visited would leave the program bigger.
            giveBackFreeMemory();
        },
        this, 0.0f, 0, 0.0f, false, kRemoveUnusedKey);
}

std::string TextureCache::getTextureFilePath(Texture2D* texture) const
{
    for (const auto& entry : textures_) {
        if (entry.second == texture) {
            return entry.first;
        }
    }
    return std::string();
}

void TextureCache::waitForQuit()
{
    {
        std::lock_guard<std::mutex> lock(requestMutex_);
        needQuit_ = true;
    }
    sleepCondition_.notify_all();
    for (std::thread& loader : loadingThreads_) {
        if (loader.joinable()) {
            loader.join();
        }
    }
    loadingThreads_.clear();
}

std::string TextureCache::getCachedTextureInfo() const
{
    std::string info;
    uint32_t totalBytes = 0;
    char line[kInfoLineBytes];
    for (const auto& entry : textures_) {
        const Texture2D* texture = entry.second;
        const unsigned long bpp = static_cast<unsigned long>(texture->getBitsPerPixelForFormat());
        const unsigned long wide = static_cast<unsigned long>(texture->getPixelsWide());
        const unsigned long high = static_cast<unsigned long>(texture->getPixelsHigh());
        totalBytes += static_cast<uint32_t>(bpp * wide * high / 8);
        std::snprintf(line, sizeof(line), "\"%s\" rc=%lu id=%lu %lu x %lu @ %ld bpp => %lu KB\n",
                      entry.first.c_str(), static_cast<unsigned long>(texture->getReferenceCount()),
                      static_cast<unsigned long>(texture->getName()), wide, high,
                      static_cast<long>(bpp), bpp * wide * high / 8192);
        info += line;
    }
    std::snprintf(line, sizeof(line),
                  "TextureCache dumpDebugInfo: %ld textures, for %lu KB (%.2f MB)\n",
                  static_cast<long>(textures_.size()),
                  static_cast<unsigned long>(totalBytes / 1024), totalBytes / (1024.0 * 1024.0));
    info += line;
    return info;
}

void TextureCache::parseNinePatchImage(Image* image, Texture2D* texture, const std::string& path)
{
    if (!NinePatchImageParser::isNinePatchImage(path)) {
        return;
    }
    NinePatchImageParser parser(
        image,
        Rect(0, 0, static_cast<float>(image->getWidth()), static_cast<float>(image->getHeight())),
        false);
    texture->addSpriteFrameCapInset(nullptr, parser.parseCapInset());
}

}  // namespace engine
