/*
 * Checks engine singletons that have no GPU, script engine or running director behind them.
 * Configuration reports default GPU facts and matches GL extension names as whole tokens.
 * ObjectFactory keeps the first function registered for a name, and its registrations survive the
 * director's end. The script hooks refuse each event, and assertFailed still logs its message.
 */
#include "engine/foundation/Configuration.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/foundation/Assert.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/ScriptEngineManager.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

TEST(Configuration, WithoutAContextGPUFactsStayAtTheirDefaults)
{
    Configuration* config = Configuration::getInstance();
    ASSERT_NE(config, nullptr);
    // With no GL context, gathering fails and every GPU fact keeps its zero or false default.
    EXPECT_FALSE(config->gatherGPUInfo());
    EXPECT_EQ(config->getMaxTextureSize(), 0);
    EXPECT_FALSE(config->supportsNPOT());
    EXPECT_FALSE(config->supportsPVRTC());
    EXPECT_FALSE(config->supportsMapBuffer());
    EXPECT_FALSE(config->supportsETC());
    EXPECT_EQ(config->getValue("engine.fps", Value(60)).asInt(), 60);
    const std::string info = config->getInfo();
    EXPECT_NE(info.find("engine-1.0.0"), std::string::npos);
    EXPECT_NE(info.find("RELEASE"), std::string::npos);
    Configuration::destroyInstance();
}

TEST(Configuration, ExtensionsMatchAsWholeTokens)
{
    const struct {
        const char* extensions;
        const char* name;
        bool present;
    } cases[] = {
        {"GL_OES_depth24 GL_OES_mapbuffer", "GL_OES_depth24", true},
        {"GL_OES_depth24 GL_OES_mapbuffer", "GL_OES_mapbuffer", true},
        {"GL_OES_depth24_extra GL_X", "GL_OES_depth24", false},
        {"GL_X_GL_OES_depth24", "GL_OES_depth24", false},
        {"GL_OES_depth24_extra GL_OES_depth24", "GL_OES_depth24", true},
        {"", "GL_OES_depth24", false},
        {nullptr, "GL_OES_depth24", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extensions != nullptr ? c.extensions : "(null)");
        EXPECT_EQ(Configuration::hasExtension(c.extensions, c.name), c.present);
    }
}

Ref* makeNothing()
{
    return nullptr;
}

Ref* makeOther()
{
    return nullptr;
}

TEST(ObjectFactory, FirstRegistrationOfANameWins)
{
    // Constructing a TInfo registers it, as findType shows; the second registration under the same
    // name is ignored.
    ObjectFactory::TInfo first("Widget", &makeNothing);
    ObjectFactory::TInfo second("Widget", &makeOther);
    ObjectFactory* factory = ObjectFactory::getInstance();
    const ObjectFactory::TInfo* info = factory->findType("Widget");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->fun, &makeNothing);
    EXPECT_EQ(factory->findType("Other"), nullptr);
    ObjectFactory::destroyInstance();
}

TEST(ObjectFactory, RegistrationsOutliveTheDirector)
{
    // The registration is static so that it stays alive after the director ends.
    static const ObjectFactory::TInfo registration("Survivor", &makeNothing);
    Director::getInstance();
    // end followed by a mainLoop pass tears the director down, so getInstanceIfExists then returns
    // null.
    Director::getInstance()->end();
    Director::getInstance()->mainLoop();
    EXPECT_EQ(Director::getInstanceIfExists(), nullptr);
    const ObjectFactory::TInfo* info = ObjectFactory::getInstance()->findType("Survivor");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->fun, &makeNothing);
}

TEST(ScriptHooks, InertWithoutAnEngine)
{
    EXPECT_EQ(ScriptEngineManager::getScriptType(), 0);
    EXPECT_FALSE(ScriptEngineManager::sendAssertToScript("x"));
    EXPECT_FALSE(ScriptEngineManager::sendNodeEventToScript(nullptr, 0));
    EXPECT_FALSE(ScriptEngineManager::sendRestartEventToScript());
    testsupport::LogCapture capture;
    assertFailed("the sky fell");
    EXPECT_EQ(capture.count("Assert failed: the sky fell"), 1);
}

}  // namespace
