/*
 * Builds a headless copy of the running game for play tests. The constructor sets things up in
 * this order: a GL context, a view attached to the director, the XDG folders and writable path
 * moved into a temporary directory, a reset game service, a fresh boot of the app globals, and a
 * white sprite sheet that holds every frame name the play screens use. `startGame` writes the
 * mode, pack and puzzle into the profile before it creates the scene. The touch helpers flip y
 * into the view's top-left pixel space. The destructor tears down in the reverse order and drops
 * the context last.
 */
#include "tests/play/PlayWorld.h"

#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/EventKeyboard.h"
#include "engine/foundation/PoolManager.h"
#include "engine/foundation/Value.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/data/AppGlobals.h"
#include "game/data/PlayerProfile.h"
#include "game/data/SecurePrefs.h"
#include "game/play/Block.h"
#include "game/play/Game.h"
#include "game/play/Puzzle.h"
#include "game/puzzle/Board.h"
#include "game/services/GCManager_ios.h"

#include <cstdlib>
#include <vector>

using namespace engine;

namespace playtest {

namespace {

constexpr int kWidth = 320;   // design points, one pixel each
constexpr int kHeight = 480;
// The page must hold the largest frame: `dialog_tutorial` is 310 wide and `dialog_daily_reward` is
// 300×300, so a 512 page fits both.
constexpr int kPage = 512;    // the plain sheet's page, pixels
const char* const kSheetName = "play-test-sheet.plist";

struct FrameSize {
    std::string name;
    float width;
    float height;
};

// Every frame the play screens and their dialogs name, at a plausible size.
std::vector<FrameSize> playFrames()
{
    std::vector<FrameSize> frames;
    // This makes 12 block frames (3 lengths × goal × orientation). For example, length 3, goal 0
    // and horizontal 1 give "b03010", which is 150 wide and 50 tall.
    for (int length = 1; length <= 3; ++length) {
        for (int goal = 0; goal <= 1; ++goal) {
            for (int horizontal = 0; horizontal <= 1; ++horizontal) {
                const std::string name = "b0" + std::to_string(length) + std::to_string(goal) +
                                         std::to_string(horizontal) + "0";
                const float along = kCell * static_cast<float>(length);
                frames.push_back({name, horizontal != 0 ? along : kCell,
                                  horizontal != 0 ? kCell : along});
            }
        }
    }
    const FrameSize fixed[] = {
        {"hintguide_left", 20, 20},      {"hintguide_right", 20, 20},
        {"hintguide_up", 20, 20},        {"hintguide_down", 20, 20},
        {"hintguide_horz", 20, 50},      {"hintguide_vert", 50, 20},
        {"exit", 20, 50},                {"cleared", 100, 50},
        {"cellstar1", 60, 20},           {"cellstar2", 60, 20},
        {"cellstar3", 60, 20},           {"challengeui", 200, 80},
        {"dialog_result", 280, 200},     {"dialog_tutorial", 310, 150},
        {"dialog_menu", 240, 260},       {"dialog_menu_header", 240, 30},
        {"waiting_alert", 160, 60},      {"dialog_daily_reward", 300, 300},
        {"icon_disconnect", 30, 30},     {"ico_hint", 30, 30},
        {"star1", 120, 40},              {"star2", 120, 40},
        {"star3", 120, 40},              {"check_box_on", 20, 20},
        {"check_box_off", 20, 20},       {"rateus", 100, 60},
        {"icon_dailypuzzle", 60, 60},    {"fx_ray", 100, 100},
        // The tutorial's guides.
        {"hintguide_horz_red", 20, 50},  {"challenge_guide", 40, 20},
        {"arrow_horz", 20, 20},          {"arrow_vert", 20, 20},
        {"line_horz", 10, 6},            {"line_vert", 6, 10},
        {"touch", 30, 40},               {"btn_guide", 10, 30},
    };
    frames.insert(frames.end(), std::begin(fixed), std::end(fixed));
    const char* const buttons[] = {"btn_pause",  "btn_undo",          "btn_reset",
                                   "btn_navleft", "btn_navright",     "btn_result_puzzle",
                                   "btn_result_next", "btn_result_retry", "btn_lightwood",
                                   "btn_start",  "btn_skip",          "btn_4star",
                                   "btn_5star",  "btn_close",         "btn_stat_reset"};
    // Each button gets three names (plain, "_selected" and "_disabled"), so the 15 buttons give 45
    // frames, all 60×40.
    for (const char* button : buttons) {
        for (const char* state : {"", "_selected", "_disabled"}) {
            frames.push_back({std::string(button) + state, 60, 40});
        }
    }
    for (const char* hint : {"btn_hint", "btn_hint_selected", "btn_hint_disabled"}) {
        frames.push_back({hint, 60, 40});
    }
    return frames;
}

}  // namespace

// A white page with every frame cut from its top-left corner.
bool PlayWorld::addPlainSheet()
{
    // The buffer is 512×512×4 = 1,048,576 bytes, all 0xFF, so every RGBA pixel is opaque white.
    std::vector<unsigned char> pixels(static_cast<size_t>(kPage * kPage * 4), 0xFF);
    auto* image = new Image();
    const bool made = image->initWithRawData(pixels.data(), static_cast<int64_t>(pixels.size()),
                                             kPage, kPage, 8, true);
    auto* texture = new Texture2D();
    // The texture is initialised only if the image was made. The image is released next on both
    // paths, so neither path leaks it.
    const bool uploaded = made && texture->initWithImage(image);
    image->release();
    // The constructor ignores the returned false. The failure is seen only through `error_`.
    if (!uploaded) {
        texture->release();
        error_ = "cannot make the sheet's texture";
        return false;
    }
    ValueMap frames;
    for (const FrameSize& frame : playFrames()) {
        ValueMap entry;
        // Every frame is cut at (0,0), so all frames overlap in the page's corner. This is
        // harmless because the page is uniformly white. Zero offsets and an original size equal to
        // the frame mean nothing is trimmed.
        entry["x"] = Value(0);
        entry["y"] = Value(0);
        entry["width"] = Value(frame.width);
        entry["height"] = Value(frame.height);
        entry["offsetX"] = Value(0);
        entry["offsetY"] = Value(0);
        entry["originalWidth"] = Value(static_cast<int>(frame.width));
        entry["originalHeight"] = Value(static_cast<int>(frame.height));
        frames[frame.name] = Value(entry);
    }
    ValueMap metadata;
    metadata["format"] = Value(0);
    ValueMap sheet;
    sheet["frames"] = Value(frames);
    sheet["metadata"] = Value(metadata);
    // The sheet is registered under `kSheetName`, and the destructor uses that same name to remove
    // it.
    SpriteFrameCache::getInstance()->addSpriteFramesWithDictionary(sheet, texture, kSheetName);
    // This drops the reference taken by `new` once the cache has been given the texture.
    texture->release();
    return true;
}

std::string bundleDirectory()
{
    return PARVOLUX_TEST_BUNDLE_DIR;
}

PlayWorld::PlayWorld()
{
    // If the context fails, the constructor stops here with `error_` set and `director` and `view`
    // still null. The destructor's null checks allow for that case.
    context = std::make_unique<testsupport::HeadlessGLContext>(kWidth, kHeight);
    if (!context->isValid()) {
        error_ = context->error();
        return;
    }
    director = Director::getInstance();
    view = testsupport::attachContextView(director, kWidth, kHeight);

    folder = temp.path() + "/";
    // Every folder of the desktop's goes under the test's own, the achievements store included.
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        // The third argument of `setenv` is 1, which overwrites any value already set, including
        // one set by an earlier world in the same process.
        setenv(variable, temp.path().c_str(), 1);
    }
    // The game service is reset here and again in the destructor, so each world is bracketed by a
    // reset.
    GCManager_ios::reset();
    FileUtils* files = FileUtils::getInstance();
    files->setWritablePath(folder);
    files->setSearchPaths({bundleDirectory()});
    // File lookups cached against an earlier writable folder are purged, so later lookups resolve
    // against the new paths.
    files->purgeCachedEntries();
    // The order matters. The earlier boot is shut down, the secure prefs are reloaded from the new
    // folders, and only then does the boot sequence run against them.
    AppGlobals::getInstance()->shutdown();
    SecurePrefs::getInstance().reload();
    AppGlobals::getInstance()->runBootSequence();
    // On this failure the sprite sheet is never added.
    if (AppGlobals::getInstance()->getCurrentProfile() == nullptr) {
        error_ = "the boot sequence made no player profile";
        return;
    }
    addPlainSheet();
}

PlayWorld::~PlayWorld()
{
    // `end()` only requests the stop. The `mainLoop` pass after it carries the stop out. Both are
    // skipped if the director singleton is already gone.
    if (director != nullptr && Director::getInstanceIfExists() != nullptr) {
        director->end();
        director->mainLoop();
    }
    // Objects autoreleased during the test are drained before the globals shut down beneath them.
    PoolManager::getInstance()->getCurrentPool()->clear();
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSheetName);
    AppGlobals::getInstance()->shutdown();
    GCManager_ios::reset();
    if (view != nullptr) {
        view->release();
        view = nullptr;
    }
    // The context goes last, after everything that could still touch GL has been released.
    context.reset();
}

Game* PlayWorld::startGame(int mode, int pack, int puzzle)
{
    // The profile is used without a null check. This relies on the constructor having finished
    // without an error.
    PlayerProfile* profile = AppGlobals::getInstance()->getCurrentProfile();
    profile->setMode(mode);
    profile->setPack(pack);
    profile->setPuzzle(puzzle);
    profile->save();
    Scene* scene = Game::createScene();
    // `game` is a weak pointer into the new scene. `dynamic_cast` leaves it null if the tagged
    // child is not a `Game`.
    game = dynamic_cast<Game*>(scene->getChildByTag(Game::kLayerTag));
    // The first game of a world runs the scene; every later one replaces the running scene.
    if (director->getRunningScene() == nullptr) {
        director->runWithScene(scene);
    } else {
        director->replaceScene(scene);
    }
    // Two frames let the scene switch take effect and draw once before the caller inspects it.
    frames(2);
    return game;
}

void PlayWorld::frames(int count)
{
    for (int i = 0; i < count; ++i) {
        // A fixed step keeps timed animations deterministic: 60 calls advance one second.
        director->mainLoop(1.0f / 60.0f);
    }
}

// The view takes frame pixels with the origin top left.
void PlayWorld::touchDown(const Vec2& point, intptr_t id)
{
    intptr_t ids[] = {id};
    float xs[] = {point.x};
    // Y is flipped into the view's top-left space. For example, a design point y of 100 becomes
    // 480 − 100 = 380. The qualified `GLView::` call uses the base handler even if the fake view
    // overrides it.
    float ys[] = {static_cast<float>(kHeight) - point.y};
    view->GLView::handleTouchesBegin(1, ids, xs, ys);
}

void PlayWorld::touchMove(const Vec2& point, intptr_t id)
{
    intptr_t ids[] = {id};
    float xs[] = {point.x};
    float ys[] = {static_cast<float>(kHeight) - point.y};
    view->GLView::handleTouchesMoveWithoutForce(1, ids, xs, ys);
}

void PlayWorld::touchUp(const Vec2& point, intptr_t id)
{
    intptr_t ids[] = {id};
    float xs[] = {point.x};
    float ys[] = {static_cast<float>(kHeight) - point.y};
    view->GLView::handleTouchesEnd(1, ids, xs, ys);
}

void PlayWorld::backKey()
{
    // A press followed by a release, then one frame, so the scene can react to the escape key.
    EventKeyboard pressed(EventKeyboard::KeyCode::KEY_ESCAPE, true);
    director->getEventDispatcher()->dispatchEvent(&pressed);
    EventKeyboard released(EventKeyboard::KeyCode::KEY_ESCAPE, false);
    director->getEventDispatcher()->dispatchEvent(&released);
    frames(1);
}

Block* PlayWorld::blockAt(int column, int row) const
{
    if (game == nullptr) {
        return nullptr;
    }
    // The puzzle node's children are scanned in order and only `Block`s are compared. The first
    // block whose column and row match, after truncation to int, is returned.
    for (Node* child : game->getPuzzle()->getChildren()) {
        auto* block = dynamic_cast<Block*>(child);
        if (block != nullptr && static_cast<int>(block->getColumn()) == column &&
            static_cast<int>(block->getRow()) == row) {
            return block;
        }
    }
    return nullptr;
}

}  // namespace playtest
