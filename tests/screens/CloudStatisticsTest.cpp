#include "engine/foundation/Director.h"
#include "engine/scene/Scene.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/StorageManager.h"
#include "game/screens/MenuIndex.h"
#include "tests/screens/MenuTestSupport.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class CloudStatistics : public menutest::MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        StorageManager::reset();
        AppGlobals* globals = AppGlobals::getInstance();
        globals->savedVersion = globals->getVersionNumber();
        globals->config->setPreference("config_accept_policy", 1);
        // Cloud saving switched on.
        globals->config->setState(Config::kStateDataSync, 1, true);
        ASSERT_TRUE(globals->isDataSyncEnabled());
    }
};

TEST_F(CloudStatistics, LoadAnsweringAfterTheMenusAreGoneTouchesNothing)
{
    for (int start : {kScreenPackList, kScreenStatistics}) {
        SCOPED_TRACE(start);
        StorageManager::reset();
        AppGlobals::getInstance()->tutorialOrigin = 2;
        openMenus(start);  // the screen asks for the cloud statistics
        director->replaceScene(Scene::create());
        scene = nullptr;
        advance(0.1f);  // the menu scene and its screens are released
        StorageManager::getInstance()->callbackLoadStatistics(0);
        advance(0.1f);
    }
    SUCCEED();
}

}  // namespace
