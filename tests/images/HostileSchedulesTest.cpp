// The texture cache's loaders against the main thread and the director's end. Each row holds a
// loader inside a decode (it asks the GPU's capabilities, and the test's stand-in keeps it
// there) and lets it go on only once the main thread has done what the row is about: drop or
// purge the cache, unbind a load, change the search paths or the capabilities, end or restart
// the director, answer a load from inside another. The cues order the two threads in time and
// not in memory, so under ThreadSanitizer a row fails on whatever state the two share without
// a lock, and under AddressSanitizer on whatever the main thread frees while a loader still
// uses it.

#include "ImageFixtures.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/EventListenerCustom.h"
#include "engine/foundation/TextureCapabilities.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/renderer/RenderHost.h"
#include "engine/renderer/TextureCache.h"
#include "tests/gl/GLRecorder.h"
#include "tests/support/DirectorFixture.h"
#include "tests/support/RowNames.h"
#include "tests/support/TempDir.h"
#include "tests/support/Waiting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using engine::Director;
using engine::Texture2D;
using engine::TextureCache;

namespace {

// The GPU as image decoding sees it; the first decode that asks whether it takes sizes of any
// shape (every PVR version 2 file asks) waits there until the row releases it.
class HeldDecode : public engine::TextureCapabilities {
public:
    bool supportsPVRTC() const override { return false; }
    bool supportsETC() const override { return false; }
    bool supportsS3TC() const override { return false; }
    bool supportsATITC() const override { return false; }
    bool supportsBGRA8888() const override { return false; }
    bool supportsNPOT() const override
    {
        if (!held_.exchange(true)) {
            reached.open();
            release.wait();
        }
        return true;
    }

    mutable testsupport::Cue reached;  // a loader is inside a decode
    mutable testsupport::Cue release;  // and may go on

private:
    mutable std::atomic<bool> held_{false};
};

// The render host the cache asks for its scheduler (the director's) and the texture limit; a
// row may have it run something at the next scheduler query, which a cache going makes first.
class LoadHost : public engine::RenderHost {
public:
    LoadHost() : previous_(engine::setRenderHost(this)) { maxTextureSize_ = 4096; }
    ~LoadHost() override { engine::setRenderHost(previous_); }

    engine::Scheduler* getScheduler() const override
    {
        if (atNextQuery) {
            const std::function<void()> hook = std::move(atNextQuery);
            atNextQuery = nullptr;
            hook();
        }
        return RenderHost::getScheduler();
    }

    mutable std::function<void()> atNextQuery;

private:
    engine::RenderHost* previous_;
};

// What a load's callback heard: whether it was called and the texture it was given.
struct Answer {
    bool heard = false;
    Texture2D* texture = nullptr;

    std::function<void(Texture2D*)> callback()
    {
        return [this](Texture2D* given) {
            heard = true;
            texture = given;
        };
    }
};

class ImageHostileSchedules;

struct ImageRow {
    const char* name;
    std::function<void(ImageHostileSchedules&)> run;
};

class ImageHostileSchedules : public testsupport::DirectorFixture,
                              public testing::WithParamInterface<ImageRow> {
public:
    using DirectorFixture::director;
    using DirectorFixture::frame;

    void SetUp() override
    {
        DirectorFixture::SetUp();
        host.setScheduler(director->getScheduler());
        engine::Image::setTextureCapabilities(&decode);
    }
    void TearDown() override
    {
        decode.release.open();
        host.atNextQuery = nullptr;
        DirectorFixture::TearDown();
        engine::Image::setTextureCapabilities(nullptr);
        engine::Image::setPVRImagesHavePremultipliedAlpha(false);
    }

    // A PVR version 2 file in the test's folder (the name may hold folders); its full path.
    std::string pvrFile(const std::string& name, int side = 4) const
    {
        const std::string path = folder.file(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << imagetest::makePvr2Rgba(side, side);
        return path;
    }
    TextureCache* cache() const { return Director::getInstance()->getTextureCache(); }
    // Frames until the condition holds; the loaders decode on their own time.
    void framesUntil(const std::function<bool()>& done)
    {
        while (!done()) {
            frame();
            std::this_thread::yield();
        }
    }
    // Lets the held loader go on as the director's end or restart begins.
    void releaseAtTheReset()
    {
        director->getEventDispatcher()->addCustomEventListener(
            Director::EVENT_RESET, [this](engine::EventCustom*) { decode.release.open(); });
    }

    gltest::GLRecorder gl;
    LoadHost host;
    HeldDecode decode;
    testsupport::TempDir folder;
};

const ImageRow kImageRows[] = {
    {"director ends while a loader decodes one load and more wait",
     [](ImageHostileSchedules& s) {
         int answers = 0;
         for (const char* name : {"a.pvr", "b.pvr", "c.pvr"}) {
             s.cache()->addImageAsync(s.pvrFile(name), [&answers](Texture2D*) { ++answers; });
         }
         s.decode.reached.wait();
         s.releaseAtTheReset();
         s.director->end();
         s.director->mainLoop();
         EXPECT_EQ(Director::getInstanceIfExists(), nullptr);
         EXPECT_EQ(answers, 0);  // nothing is answered from a cache that went
     }},
    {"director restarts while a loader decodes one load and more wait",
     [](ImageHostileSchedules& s) {
         int oldAnswers = 0;
         for (const char* name : {"a.pvr", "b.pvr", "c.pvr"}) {
             s.cache()->addImageAsync(s.pvrFile(name), [&oldAnswers](Texture2D*) { ++oldAnswers; });
         }
         s.decode.reached.wait();
         s.releaseAtTheReset();
         s.director->restart();
         s.director->mainLoop();
         Answer answer;
         s.cache()->addImageAsync(s.pvrFile("a.pvr"), answer.callback());
         s.framesUntil([&] { return answer.heard; });
         EXPECT_NE(answer.texture, nullptr);
         EXPECT_EQ(oldAnswers, 0);
     }},
    {"cache let go while a loader decodes one of its loads",
     [](ImageHostileSchedules& s) {
         auto* cache = new TextureCache();
         int answers = 0;
         cache->addImageAsync(s.pvrFile("a.pvr"), [&answers](Texture2D*) { ++answers; });
         cache->addImageAsync(s.pvrFile("b.pvr"), [&answers](Texture2D*) { ++answers; });
         s.decode.reached.wait();
         s.host.atNextQuery = [&s] { s.decode.release.open(); };
         cache->release();
         for (int i = 0; i < 3; ++i) {
             s.frame();  // the step of the cache that went is not run
         }
         EXPECT_EQ(answers, 0);
     }},
    {"textures purged while a loader decodes",
     [](ImageHostileSchedules& s) {
         const std::vector<unsigned char> pixels(2 * 2 * 4, 0xff);
         auto* image = new engine::Image();
         ASSERT_TRUE(image->initWithRawData(pixels.data(), 16, 2, 2, 8));
         ASSERT_NE(s.cache()->addImage(image, "made"), nullptr);
         image->release();
         Answer answer;
         s.cache()->addImageAsync(s.pvrFile("a.pvr"), answer.callback());
         s.decode.reached.wait();
         EXPECT_EQ(s.cache()->removeUnusedTextures(), 1u);
         s.cache()->removeAllTextures();
         s.decode.release.open();
         s.framesUntil([&] { return answer.heard; });
         EXPECT_NE(answer.texture, nullptr);
         EXPECT_EQ(s.cache()->getTextureForKey(s.folder.file("a.pvr")), answer.texture);
         EXPECT_EQ(s.cache()->getTextureCount(), 1u);
     }},
    {"load unbound while the loader decodes it",
     [](ImageHostileSchedules& s) {
         const std::string path = s.pvrFile("a.pvr");
         Answer answer;
         s.cache()->addImageAsync(path, answer.callback(), "key");
         s.decode.reached.wait();
         s.cache()->unbindImageAsync("key");
         s.decode.release.open();
         s.framesUntil([&] { return s.cache()->getTextureForKey(path) != nullptr; });
         EXPECT_FALSE(answer.heard);
     }},
    {"every load unbound while a loader decodes",
     [](ImageHostileSchedules& s) {
         int answers = 0;
         s.cache()->addImageAsync(s.pvrFile("a.pvr"), [&answers](Texture2D*) { ++answers; });
         s.cache()->addImageAsync(s.pvrFile("b.pvr"), [&answers](Texture2D*) { ++answers; });
         s.decode.reached.wait();
         s.cache()->unbindAllImageAsync();
         s.decode.release.open();
         s.framesUntil([&] { return s.cache()->getTextureCount() == 2; });
         EXPECT_EQ(answers, 0);
     }},
    {"search paths changed while the loader decodes a name asked for before",
     [](ImageHostileSchedules& s) {
         const std::string hd = s.pvrFile("hd/sheet.pvr", 8);
         s.pvrFile("sd/sheet.pvr", 4);
         engine::FileUtils* files = engine::FileUtils::getInstance();
         files->setSearchPaths({s.folder.file("hd")});
         Answer answer;
         s.cache()->addImageAsync("sheet.pvr", answer.callback());
         s.decode.reached.wait();
         files->setSearchPaths({s.folder.file("sd")});
         s.decode.release.open();
         s.framesUntil([&] { return answer.heard; });
         ASSERT_NE(answer.texture, nullptr);
         EXPECT_EQ(answer.texture->getPixelsWide(),
                   8);  // the file the name meant when it was asked
         EXPECT_EQ(s.cache()->getTextureFilePath(answer.texture), hd);
     }},
    {"capabilities and the premultiplied switch replaced while a loader decodes",
     [](ImageHostileSchedules& s) {
         Answer answer;
         s.cache()->addImageAsync(s.pvrFile("a.pvr"), answer.callback());
         s.decode.reached.wait();
         engine::Image::setTextureCapabilities(nullptr);  // the defaults
         engine::Image::setPVRImagesHavePremultipliedAlpha(true);
         s.decode.release.open();
         s.framesUntil([&] { return answer.heard; });
         ASSERT_NE(answer.texture, nullptr);
         EXPECT_TRUE(answer.texture->hasPremultipliedAlpha());  // read after the switch changed
     }},
    {"callback's target let go while the loader decodes its load",
     [](ImageHostileSchedules& s) {
         // A target that takes back its load when it goes, as a node does.
         struct Target : engine::Ref {
             explicit Target(TextureCache* cache) : cache(cache) {}
             ~Target() override { cache->unbindImageAsync("target"); }
             TextureCache* cache;
             int answers = 0;
         };
         auto* target = new Target(s.cache());
         const std::string path = s.pvrFile("a.pvr");
         s.cache()->addImageAsync(
             path, [target](Texture2D*) { ++target->answers; }, "target");
         s.decode.reached.wait();
         target->release();
         s.decode.release.open();
         s.framesUntil([&] { return s.cache()->getTextureForKey(path) != nullptr; });
     }},
    {"load asked again from inside its own answer while another decodes",
     [](ImageHostileSchedules& s) {
         const std::string a = s.pvrFile("a.pvr");
         const std::string b = s.pvrFile("b.pvr");
         std::vector<std::string> heard;
         TextureCache* cache = s.cache();
         s.decode.release.open();  // the first decode goes on at once
         cache->addImageAsync(a, [&](Texture2D* first) {
             heard.push_back("a");
             cache->addImageAsync(a, [&heard, first](Texture2D* again) {
                 heard.push_back(again == first ? "a cached" : "a made again");
             });
             cache->addImageAsync(b, [&heard](Texture2D* texture) {
                 heard.push_back(texture != nullptr ? "b" : "b failed");
             });
         });
         s.framesUntil([&] { return heard.size() == 3; });
         EXPECT_EQ(heard, (std::vector<std::string>{"a", "a cached", "b"}));
     }},
    {"file asked for at once while a loader decodes it",
     [](ImageHostileSchedules& s) {
         const std::string path = s.pvrFile("a.pvr");
         Answer answer;
         s.cache()->addImageAsync(path, answer.callback());
         s.decode.reached.wait();
         // The load waits for the loader's decode rather than decoding the file again.
         s.decode.release.open();
         Texture2D* now = s.cache()->addImage(path);
         ASSERT_NE(now, nullptr);
         s.framesUntil([&] { return answer.heard; });
         EXPECT_EQ(answer.texture, now);
     }},
};

}  // namespace

TEST_P(ImageHostileSchedules, LoadersAndTheMainThreadShareNothingUnguarded)
{
    GetParam().run(*this);
}

INSTANTIATE_TEST_SUITE_P(Rows, ImageHostileSchedules, testing::ValuesIn(kImageRows),
                         [](const testing::TestParamInfo<ImageRow>& info) {
                             return testsupport::rowName(info.param.name);
                         });
