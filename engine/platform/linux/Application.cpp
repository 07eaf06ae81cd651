#include "engine/platform/Application.h"

#include "engine/foundation/Director.h"
#include "engine/foundation/DeferredRelease.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Scheduler.h"
#include "engine/foundation/Utils.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/LaunchOptions.h"
#include "engine/platform/PlatformFolders.h"
#include "engine/platform/ProgramEnd.h"
#include "engine/platform/linux/DirectorCaller.h"
#include "engine/platform/linux/EAGLView.h"
#include "engine/platform/linux/FileUtilsApple.h"
#include "engine/platform/linux/FrameAutomation.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "engine/platform/linux/SimulatedDevice.h"
#include "engine/platform/linux/TextRenderer.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace engine {

namespace {

// Exit statuses of run().
constexpr int kExitFailure = 1;
constexpr int kExitBadArguments = 2;

// The desktop's language settings, most specific first.
const char* const kLocaleVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

// The platform's own view, when the director has one.
GLViewImpl* currentView()
{
    Director* director = Director::getInstanceIfExists();
    return director != nullptr ? dynamic_cast<GLViewImpl*>(director->getOpenGLView()) : nullptr;
}

// Where the log goes once the options are known: every line into the log file, and to the
// terminal only the problems unless --verbose asks for all. A log file that cannot be made is
// reported and the program goes on without it.
void startLog(const LaunchOptions& options)
{
    setLogEcho(options.verbose ? LogEcho::kEverything : LogEcho::kProblems);
    const std::string folder = PlatformFolders::logs();
    const std::string path = folder + "parvolux.log";
    if (!PlatformFolders::makeFolder(folder) || !setLogFile(path)) {
        log("Application::run: cannot write the log file %s", path.c_str());
    }
}

// Frames only when something changed, on the steady clock, sleeping in between; automation
// keeps a frame at every interval (and a headless run its virtual clock), so what it counts
// and captures stays as it was.
void drawOnDemand(DirectorCaller* caller, bool onDemand)
{
    Director* director = Director::getInstanceIfExists();
    if (director == nullptr) {
        return;
    }
    // Work handed over from other threads must end a sleep, on demand or not.
    director->getScheduler()->setWakeFunction(&DirectorCaller::wakeUp);
    if (!onDemand) {
        return;
    }
    director->setDrawOnDemand(true);
    if (GLViewImpl* view = currentView()) {
        view->getEAGLView()->setVirtualClock(false);
    }
    caller->setWorkFunctions(
        [] {
            Director* current = Director::getInstanceIfExists();
            return current != nullptr ? current->secondsUntilWork() : 0.0;
        },
        [](double seconds) {
            if (Director* current = Director::getInstanceIfExists()) {
                current->skipIdleTime(seconds);
            }
        });
}

}  // namespace

int Application::run(int argc, const char* const* argv)
{
    LaunchOptions options;
    std::string error;
    // What the command line asks for is answered before anything starts, on the terminal.
    if (!LaunchOptions::parse(argc, argv, &options, &error)) {
        std::fprintf(stderr, "parvolux: %s\nTry 'parvolux --help' for the options.\n",
                     error.c_str());
        return kExitBadArguments;
    }
    if (options.help) {
        std::fputs(LaunchOptions::usage(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("parvolux %s\n", PARVOLUX_VERSION);
        return 0;
    }
    // Without a display the window could only be an invisible one: said, not done silently.
    if (!options.headless && EAGLView::isDisplayMissing()) {
        std::fprintf(stderr,
                     "parvolux: no display found (DISPLAY and WAYLAND_DISPLAY are unset); "
                     "run with --headless to play without a window\n");
        return kExitFailure;
    }
    SimulatedDevice::setOptions(options);
    startLog(options);
    const std::string bundle = SimulatedDevice::bundleDirectory();
    if (auto* files = dynamic_cast<FileUtilsApple*>(FileUtils::getInstance())) {
        files->setBundlePath(bundle);
        files->setDocumentsPath(PlatformFolders::documents());
    }
    TextRenderer::setFontDirectory(bundle + "font/");
    initGLContextAttrs();
    GLViewImpl* view = GLViewImpl::create();
    Director* director = view != nullptr ? Director::getInstance() : nullptr;
    if (director == nullptr) {
        return kExitFailure;
    }
    director->setOpenGLView(view);
    return run();
}

int Application::run()
{
    bool launched = false;
    {
        // The launch builds the first scene: an outermost engine call like a frame.
        const OutermostCall launch;
        launched = applicationDidFinishLaunching();
    }
    if (!launched) {
        return 0;
    }
    DirectorCaller* caller = DirectorCaller::sharedDirectorCaller();
    FrameAutomation automation;
    if (caller == nullptr || !automation.init(SimulatedDevice::options())) {
        return kExitFailure;
    }
    automation.attach(currentView());
    drawOnDemand(caller, !automation.isActive());
    if (GLViewImpl* view = currentView(); view != nullptr && SimulatedDevice::options().realTime) {
        view->getEAGLView()->setVirtualClock(false);
    }
    caller->setFrameFunction([&automation](float dt) {
        // The scripted input after the frame belongs to the same outermost call.
        const OutermostCall frame;
        Director* director = Director::getInstanceIfExists();
        // Without a view there is nothing to draw into: the frame is skipped.
        if (director == nullptr || director->getOpenGLView() == nullptr) {
            return;
        }
        if (GLViewImpl* view = currentView()) {
            view->makeCurrent();
        }
        director->mainLoop(dt);
        automation.afterFrame();
    });
    caller->startMainLoop();
    caller->run();
    // The loop is over; nothing may call back into this frame's automation.
    if (GLViewImpl* view = currentView()) {
        view->setBeforePresent(nullptr);
    }
    if (DirectorCaller* remaining = DirectorCaller::existingInstance()) {
        remaining->setFrameFunction(nullptr);
        remaining->setWorkFunctions(nullptr, nullptr);
    }
    // The end's own cause decides the status when it is a failure; else automation's.
    return ProgramEnd::exitStatus() != 0 ? ProgramEnd::exitStatus() : automation.exitStatus();
}

void Application::setAnimationInterval(float interval)
{
    DirectorCaller* caller = DirectorCaller::sharedDirectorCaller();
    if (caller != nullptr) {
        caller->setAnimationInterval(interval);
    }
}

std::string Application::languageCodeFromLocale(const std::string& locale)
{
    // LANGUAGE lists several; the first is preferred.
    std::string first = locale.substr(0, locale.find(':'));
    const size_t end = first.find_first_of("_-.@");
    first = first.substr(0, end);
    if (first.empty() || first == "C" || first == "POSIX") {
        return "en";
    }
    std::string code;
    for (char c : first) {
        if (code.size() == 2 || !std::isalpha(static_cast<unsigned char>(c))) {
            break;
        }
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return code.empty() ? "en" : code;
}

const char* Application::getCurrentLanguageCode()
{
    static char code[3] = {0, 0, 0};
    std::string locale;
    for (const char* name : kLocaleVariables) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            locale = value;
            break;
        }
    }
    const std::string found = languageCodeFromLocale(locale);
    std::strncpy(code, found.c_str(), 2);
    code[2] = '\0';
    return code;
}

LanguageType Application::getCurrentLanguage()
{
    return utils::getLanguageTypeByISO2(getCurrentLanguageCode());
}

ApplicationProtocol::Platform Application::getTargetPlatform()
{
    return SimulatedDevice::options().targetPlatform() == 5 ? Platform::IPAD : Platform::IPHONE;
}

std::string Application::getVersion()
{
    return PARVOLUX_VERSION;
}

bool Application::isOpenableURL(const std::string& url)
{
    for (char c : url) {
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) {
            return false;
        }
    }
    std::string lower;
    for (char c : url.substr(0, 8)) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    auto startsWith = [&](const char* prefix) {
        return lower.compare(0, std::strlen(prefix), prefix) == 0 &&
               url.size() > std::strlen(prefix);
    };
    return startsWith("http://") || startsWith("https://") || startsWith("mailto:");
}

bool Application::openURL(const std::string& url)
{
    if (!isOpenableURL(url)) {
        log("Application::openURL: refused %s", url.c_str());
        return false;
    }
    if (SimulatedDevice::options().headless || EAGLView::isDisplayMissing()) {
        log("Application::openURL: %s", url.c_str());
        return true;
    }
    char program[] = "xdg-open";
    std::string argument = url;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) {
        log("Application::openURL: cannot start xdg-open for %s", url.c_str());
        return false;
    }
    // Reaped in the background so the opener never lingers as a zombie.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

void Application::applicationScreenSizeChanged(int /*width*/, int /*height*/) {}

}  // namespace engine
