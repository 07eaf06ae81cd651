/*
 * Runs a text command console over socket descriptors. Each command is a Command with a name, help
 * text, an optional callback and owned subcommands, kept by pointer in commands_ and registered in
 * the constructor. Utility writes replies in chunks and reads input a byte at a time. Callbacks
 * that read or change engine state mostly queue their work to the main thread, and that queued
 * work sends the prompt itself once its reply is written. Debug messages are collected under a
 * mutex while forwarding is on, and the touch and upload commands turn command text into simulated
 * touch events or a file in the writable folder.
 */
#include "engine/runtime/Console.h"

#include "engine/foundation/Base64.h"
#include "engine/foundation/Configuration.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/Scheduler.h"
#include "engine/foundation/Utils.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace engine {

namespace {

// Set before main; never sent on its own.
const std::string gPrompt = "> ";

// Help texts start at this tab stop (a tab is 8 columns).
constexpr int kHelpTabStops = 3;
// Columns per tab, used to work out how many tabs align a help text.
constexpr size_t kTabWidth = 8;
// Names longer than this get no alignment tabs in help output.
constexpr size_t kLongNameLength = 23;
// The upload file name is read up to this many characters.
constexpr size_t kMaxUploadNameLength = 511;
// Characters per base64 group; each full group decodes to at most three bytes.
constexpr size_t kBase64GroupSize = 4;
constexpr const char* kInvalidTouchArguments = "touch: invalid arguments.\n";

// Work that changes the engine runs on the main thread, at the end of the next scheduler tick.
void runOnMainThread(std::function<void()> function)
{
    // With no director or no scheduler the function is dropped, so the command sends no reply and
    // no prompt.
    Director* director = Director::getInstanceIfExists();
    if (director != nullptr && director->getScheduler() != nullptr) {
        director->getScheduler()->performFunctionInMainThread(std::move(function));
    }
}

GLView* currentGLView()
{
    Director* director = Director::getInstanceIfExists();
    return director != nullptr ? director->getOpenGLView() : nullptr;
}

TextureCache* currentTextureCache()
{
    Director* director = Director::getInstanceIfExists();
    return director != nullptr ? director->getTextureCache() : nullptr;
}

// Parses a base-10 number at cursor and moves cursor past it; strtol skips leading spaces, so for
// "800 600 2" three calls give 800, 600 and 2.
int readInt(const char*& cursor)
{
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(cursor, &end, 10);
    // ERANGE covers numbers too large for long; both cases return 0.
    if (end == cursor || errno == ERANGE) {
        // A malformed number reads as 0; skip the word it was.
        while (*cursor != '\0' && *cursor != ' ') {
            ++cursor;
        }
        return 0;
    }
    cursor = end;
    return static_cast<int>(value);
}

intptr_t newTouchId()
{
    // Seeds with the current time before drawing, so the id depends on the second of the call.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    return static_cast<intptr_t>(std::rand());
}

void queueTouch(void (GLView::*handler)(int, intptr_t[], float[], float[]), intptr_t id, float x,
                float y)
{
    // Each event is its own queued function; the view is looked up when it runs, and the one touch
    // goes in one-element arrays because the handlers take arrays.
    runOnMainThread([handler, id, x, y] {
        GLView* view = currentGLView();
        if (view != nullptr) {
            intptr_t ids[1] = {id};
            float xs[1] = {x};
            float ys[1] = {y};
            (view->*handler)(1, ids, xs, ys);
        }
    });
}

bool isBadUploadNameChar(char c)
{
    static const char kBad[] = ":/\\?%*<>\"|\r\n\t";
    // strchr also matches the terminating NUL of kBad, so the second test keeps '\0' from counting
    // as a bad character.
    return std::strchr(kBad, c) != nullptr && c != '\0';
}

// With no separator allowed, only the folder's own names could leave the writable folder.
bool isValidUploadName(const std::string& name)
{
    // Any listed character anywhere rejects the whole name, and "." and ".." are rejected by
    // value.
    return name != "." && name != ".." &&
           std::none_of(name.begin(), name.end(), isBadUploadNameChar);
}

}  // namespace

// ---- Command

Console::Command::Command() = default;

Console::Command::Command(const std::string& name, const std::string& help)
    : name_(name), help_(help)
{
}

Console::Command::Command(const std::string& name, const std::string& help,
                          const Callback& callback)
    : name_(name), help_(help), callback_(callback)
{
}

// Copies are deep: each subcommand becomes a new heap object owned by this command.
Console::Command::Command(const Command& other)
    : name_(other.name_), help_(other.help_), callback_(other.callback_)
{
    copySubCommands(other);
}

Console::Command& Console::Command::operator=(const Command& other)
{
    // Without this check deleteSubCommands would destroy the very subcommands copySubCommands is
    // about to read.
    if (this != &other) {
        name_ = other.name_;
        help_ = other.help_;
        callback_ = other.callback_;
        deleteSubCommands();
        copySubCommands(other);
    }
    return *this;
}

Console::Command::~Command()
{
    deleteSubCommands();
}

void Console::Command::copySubCommands(const Command& other)
{
    subCommands_.max_load_factor(1.0f);
    for (const auto& entry : other.subCommands_) {
        subCommands_[entry.first] = new Command(*entry.second);
    }
}

void Console::Command::deleteSubCommands()
{
    for (auto& entry : subCommands_) {
        // Subcommands are owned by pointer, so each is deleted before the map is cleared.
        delete entry.second;
    }
    subCommands_.clear();
}

void Console::Command::addSubCommand(const Command& subCommand)
{
    // An existing subcommand of the same name is deleted and replaced by a copy of the new one.
    auto found = subCommands_.find(subCommand.name_);
    if (found != subCommands_.end()) {
        delete found->second;
        subCommands_.erase(found);
    }
    subCommands_[subCommand.name_] = new Command(subCommand);
}

const Console::Command* Console::Command::getSubCommand(const std::string& name) const
{
    auto found = subCommands_.find(name);
    return found != subCommands_.end() ? found->second : nullptr;
}

void Console::Command::commandHelp(int fd,
                                   const std::unordered_map<std::string, Command*>& commands,
                                   const std::string& header)
{
    // The header goes first, then one line per command in map order, which is unspecified.
    Utility::sendToConsole(fd, header.data(), header.size());
    for (const auto& entry : commands) {
        const Command* command = entry.second;
        // Commands with empty help text are not listed.
        if (command->help_.empty()) {
            continue;
        }
        std::string line = "\t" + command->name_;
        if (command->name_.size() <= kLongNameLength) {
            // Pads to the third tab stop: a 4-character name gets 3 tabs, a 10-character one 2 and
            // a 23-character one 1; longer names get none.
            const int tabs = kHelpTabStops - static_cast<int>(command->name_.size() / kTabWidth);
            line.append(static_cast<size_t>(tabs), '\t');
        }
        line += command->help_;
        line += '\n';
        Utility::sendToConsole(fd, line.data(), line.size());
    }
}

// ---- Utility

const std::string& Console::Utility::getPrompt()
{
    return gPrompt;
}

ssize_t Console::Utility::sendToConsole(int fd, const void* buffer, size_t length, int flags)
{
    // A buffer equal to the prompt is refused with a message on stderr and 0 is returned;
    // sendPrompt is the way to send it.
    if (length == gPrompt.size() && std::memcmp(buffer, gPrompt.data(), length) == 0) {
        std::fputs("bad parameter error: a buffer is the prompt string.\n", stderr);
        return 0;
    }
    const auto* bytes = static_cast<const char*>(buffer);
    ssize_t total = 0;
    size_t offset = 0;
    while (offset < length) {
        // Sent in pieces of at most kSendChunk bytes; the result adds up what each send call
        // returned.
        const size_t piece = std::min(kSendChunk, length - offset);
        total += ::send(fd, bytes + offset, piece, flags);
        offset += piece;
    }
    return total;
}

ssize_t Console::Utility::sendPrintf(int fd, const char* format, ...)
{
    char buffer[kSendBufferSize];
    va_list args;
    va_start(args, format);
    // vsnprintf returns the full formatted length even when the text was cut off, so the size
    // below is capped at what the buffer holds without its terminator.
    int length = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (length < 0) {
        return 0;
    }
    const size_t size = std::min(static_cast<size_t>(length), sizeof(buffer) - 1);
    return sendToConsole(fd, buffer, size);
}

void Console::Utility::sendPrompt(int fd)
{
    // Sent directly: sendToConsole refuses the prompt on its own.
    ::send(fd, gPrompt.data(), gPrompt.size(), 0);
}

std::vector<std::string> Console::Utility::split(const std::string& text, char delimiter)
{
    std::vector<std::string> pieces;
    // Each delimiter ends a piece: "a b" gives "a" and "b", "a  b" gives "a", "" and "b"; a
    // trailing delimiter adds no empty piece and empty text gives none.
    std::stringstream stream(text);
    std::string piece;
    while (std::getline(stream, piece, delimiter)) {
        pieces.push_back(piece);
    }
    return pieces;
}

bool Console::Utility::isFloat(const std::string& text)
{
    std::istringstream stream(text);
    float value = 0.0f;
    // noskipws and the eof test require the whole text to be one number: "1.5" passes, while "
    // 1.5", "1.5x" and "" fail.
    stream >> std::noskipws >> value;
    return !stream.fail() && stream.eof();
}

// Reads one byte per call so nothing past the newline is consumed. It returns the bytes before a
// newline (not stored) with more false, and 0 at end of stream even if bytes were stored. On a
// read error other than EINTR, which is retried, it returns -1. When count bytes arrive with no
// newline it returns count with more true, so the caller can continue the same line.
ssize_t Console::Utility::recvUntilNewline(int fd, char* buffer, size_t count, bool* more)
{
    size_t stored = 0;
    while (stored < count) {
        char c = 0;
        ssize_t received = ::read(fd, &c, 1);
        if (received == 1) {
            if (c == '\n') {
                *more = false;
                return static_cast<ssize_t>(stored);
            }
            buffer[stored++] = c;
        } else if (received == 0) {
            *more = false;
            return 0;
        } else if (errno != EINTR) {
            *more = false;
            return -1;
        }
    }
    *more = true;
    return static_cast<ssize_t>(count);
}

// ---- Console

Console::Console()
{
    commands_.max_load_factor(1.0f);
    // Each call registers one command; a later command with the same name replaces an earlier one.
    createCommandAllocator();
    createCommandConfig();
    createCommandDebugMsg();
    createCommandDirector();
    createCommandExit();
    createCommandFileUtils();
    createCommandFps();
    createCommandHelp();
    createCommandProjection();
    createCommandResolution();
    createCommandSceneGraph();
    createCommandTexture();
    createCommandTouch();
    createCommandUpload();
    createCommandVersion();
}

Console::~Console()
{
    // Each owned command is deleted, and its destructor deletes its subcommands.
    for (auto& entry : commands_) {
        delete entry.second;
    }
    commands_.clear();
}

void Console::addCommand(const Command& command)
{
    // Same replace rule as Command::addSubCommand: the old object is deleted first.
    auto found = commands_.find(command.getName());
    if (found != commands_.end()) {
        delete found->second;
        commands_.erase(found);
    }
    commands_[command.getName()] = new Command(command);
}

void Console::addSubCommand(const std::string& commandName, const Command& subCommand)
{
    // An unknown parent name drops the subcommand without notice.
    auto found = commands_.find(commandName);
    if (found != commands_.end()) {
        found->second->addSubCommand(subCommand);
    }
}

const Console::Command* Console::getCommand(const std::string& name) const
{
    auto found = commands_.find(name);
    return found != commands_.end() ? found->second : nullptr;
}

void Console::log(const char* text)
{
    // Messages are kept only while forwarding is on, and null text is ignored.
    if (!sendDebugStrings_ || text == nullptr) {
        return;
    }
    // The lock guards debugStrings_ against getDebugMessages, which copies it under the same
    // mutex.
    std::lock_guard<std::mutex> lock(debugStringsMutex_);
    debugStrings_.emplace_back(text);
}

std::vector<std::string> Console::getDebugMessages() const
{
    std::lock_guard<std::mutex> lock(debugStringsMutex_);
    // Returns a copy, so the caller reads it without holding the lock.
    return debugStrings_;
}

void Console::createCommandAllocator()
{
    addCommand({"allocator", "Display allocator diagnostics for all allocators. Args: [-h | help | ]",
                [](int fd, const std::string&) {
                    Utility::sendPrintf(fd, "allocator diagnostics not available. "
                                            "EN_ENABLE_ALLOCATOR_DIAGNOSTICS must be set to 1 in "
                                            "EngineConfig\n");
                }});
}

void Console::createCommandConfig()
{
    addCommand({"config", "Print the Configuration object. Args: [-h | help | ]",
                [](int fd, const std::string&) {
                    // The info and the prompt are sent from the queued work, after this callback
                    // has returned.
                    runOnMainThread([fd] {
                        Configuration* config = Configuration::getInstance();
                        if (config != nullptr) {
                            Utility::sendPrintf(fd, "%s", config->getInfo().c_str());
                        }
                        Utility::sendPrompt(fd);
                    });
                }});
}

void Console::createCommandDebugMsg()
{
    addCommand({"debugmsg",
                "Whether or not to forward the debug messages on the console. Args: [-h | help | "
                "on | off | ]",
                [this](int fd, const std::string&) {
                    Utility::sendPrintf(fd, "Debug message is: %s\n",
                                        sendDebugStrings_ ? "on" : "off");
                }});
    // Any text other than "on" turns forwarding off; both subcommands share this one callback.
    auto onOff = [this](int, const std::string& args) { sendDebugStrings_ = args == "on"; };
    addSubCommand("debugmsg", {"on", "enable debug logging", onOff});
    addSubCommand("debugmsg", {"off", "disable debug logging", onOff});
}

void Console::createCommandDirector()
{
    // No callback: this command only groups its subcommands.
    addCommand({"director",
                "director commands, type -h or [director help] to list supported directives"});
    // Pause and stop take effect in the main loop, between frames. Resume, start and end act
    // before the command returns: a paused director runs no queued work and a stopped one
    // leaves its loop before it, so queued they would never run. Commands reach the console on
    // the main thread (it has no connection thread here), where touching the director is safe.
    auto queued = [](void (*action)(Director*)) {
        // The director is looked up when the queued work runs, not when the command arrives.
        return [action](int, const std::string&) {
            runOnMainThread([action] {
                Director* director = Director::getInstanceIfExists();
                if (director != nullptr) {
                    action(director);
                }
            });
        };
    };
    auto atOnce = [](void (*action)(Director*)) {
        return [action](int, const std::string&) {
            Director* director = Director::getInstanceIfExists();
            if (director != nullptr) {
                action(director);
            }
        };
    };
    addSubCommand("director",
                  {"pause",
                   "pause all scheduled timers, the draw rate will be 4 FPS to reduce CPU "
                   "consumption",
                   queued([](Director* d) { d->pause(); })});
    addSubCommand("director", {"resume", "resume all scheduled timers",
                               atOnce([](Director* d) { d->resume(); })});
    addSubCommand("director", {"stop", "Stops the animation. Nothing will be drawn.",
                               queued([](Director* d) { d->stopAnimation(); })});
    addSubCommand("director",
                  {"start",
                   "Restart the animation again, Call this function only if [director stop] was "
                   "called earlier",
                   atOnce([](Director* d) { d->startAnimation(); })});
    addSubCommand("director",
                  {"end", "exit this app.", atOnce([](Director* d) { d->end(); })});
}

void Console::createCommandExit()
{
    addCommand({"exit", "Close connection to the console. Args: [-h | help | ]",
                [this](int fd, const std::string&) {
                    // The descriptor leaves connections_ before it is closed, and it is closed
                    // even when it was not listed.
                    auto found = std::find(connections_.begin(), connections_.end(), fd);
                    if (found != connections_.end()) {
                        connections_.erase(found);
                    }
                    ::close(fd);
                }});
}

void Console::createCommandFileUtils()
{
    addCommand({"fileutils", "Flush or print the FileUtils info. Args: [-h | help | flush | ]",
                [this](int fd, const std::string&) {
                    // The report and the prompt are sent from the main thread.
                    runOnMainThread([this, fd] { sendFileUtilsInfo(fd); });
                }});
    // At once: the file layer's lock makes the purge safe from any thread.
    addSubCommand("fileutils", {"flush", "Purges the file searching cache.",
                                [](int, const std::string&) {
                                    if (FileUtils* files = FileUtils::getInstance()) {
                                        files->purgeCachedEntries();
                                    }
                                }});
}

void Console::sendFileUtilsInfo(int fd)
{
    if (FileUtils* files = FileUtils::getInstance()) {
        Utility::sendPrintf(fd, "\nSearch Paths:\n");
        for (const std::string& path : files->getSearchPaths()) {
            Utility::sendPrintf(fd, "%s\n", path.c_str());
        }
        Utility::sendPrintf(fd, "\nResolution Order:\n");
        for (const std::string& order : files->getSearchResolutionsOrder()) {
            Utility::sendPrintf(fd, "%s\n", order.c_str());
        }
        Utility::sendPrintf(fd, "\nWritable Path:\n%s\n", files->getWritablePath().c_str());
        Utility::sendPrintf(fd, "\nFull Path Cache:\n");
        for (const auto& entry : files->getFullPathCache()) {
            Utility::sendPrintf(fd, "%s -> %s\n", entry.first.c_str(), entry.second.c_str());
        }
    }
    // The prompt is sent even when there is no FileUtils instance.
    Utility::sendPrompt(fd);
}

void Console::createCommandFps()
{
    addCommand({"fps", "Turn on / off the FPS. Args: [-h | help | on | off | ]",
                [](int fd, const std::string&) {
                    Director* director = Director::getInstanceIfExists();
                    // Read directly in the callback; reports off when there is no director.
                    const bool on = director != nullptr && director->isDisplayStats();
                    Utility::sendPrintf(fd, "FPS is: %s\n", on ? "on" : "off");
                }});
    auto onOff = [](int, const std::string& args) {
        // Anything other than "on" hides the stats; the change itself is queued to the main
        // thread.
        const bool on = args == "on";
        runOnMainThread([on] {
            Director* director = Director::getInstanceIfExists();
            if (director != nullptr) {
                director->setDisplayStats(on);
            }
        });
    };
    addSubCommand("fps", {"on", "Display the FPS on the bottom-left corner.", onOff});
    addSubCommand("fps", {"off", "Hide the FPS on the bottom-left corner.", onOff});
}

void Console::createCommandHelp()
{
    addCommand({"help", "Print this message. Args: [ ]", [this](int fd, const std::string&) {
                    // Passes only the top-level commands, so subcommands do not appear in this
                    // listing.
                    Command::commandHelp(fd, commands_, "\nAvailable commands:\n");
                }});
}

void Console::createCommandProjection()
{
    addCommand({"projection", "Change or print the current projection. Args: [-h | help | 2d | 3d | ]",
                [](int fd, const std::string&) {
                    Director* director = Director::getInstanceIfExists();
                    // Stays "unknown" only when there is no director.
                    const char* name = "unknown";
                    if (director != nullptr) {
                        switch (director->getProjection()) {
                        case Director::Projection::_2D:
                            name = "2d";
                            break;
                        case Director::Projection::_3D:
                            name = "3d";
                            break;
                        case Director::Projection::CUSTOM:
                            name = "custom";
                            break;
                        }
                    }
                    Utility::sendPrintf(fd, "Current projection: %s\n", name);
                }});
    auto setProjection = [](Director::Projection projection) {
        return [projection](int, const std::string&) {
            runOnMainThread([projection] {
                Director* director = Director::getInstanceIfExists();
                if (director != nullptr) {
                    director->setProjection(projection);
                }
            });
        };
    };
    addSubCommand("projection", {"2d", "sets a 2D projection (orthogonal projection).",
                                 setProjection(Director::Projection::_2D)});
    addSubCommand("projection",
                  {"3d", "sets a 3D projection with a fovy=60, znear=0.5f and zfar=1500.",
                   setProjection(Director::Projection::_3D)});
}

void Console::createCommandResolution()
{
    addCommand({"resolution",
                "Change or print the window resolution. Args: [-h | help | width height "
                "resolution_policy | ]",
                [](int, const std::string& args) {
                    // Missing or malformed numbers read as 0: "800 600" sets width 800, height 600
                    // and policy 0.
                    const char* cursor = args.c_str();
                    const int width = readInt(cursor);
                    const int height = readInt(cursor);
                    const int policy = readInt(cursor);
                    runOnMainThread([width, height, policy] {
                        GLView* view = currentGLView();
                        if (view != nullptr) {
                            view->setDesignResolutionSize(static_cast<float>(width),
                                                          static_cast<float>(height),
                                                          static_cast<ResolutionPolicy>(policy));
                        }
                    });
                }});
    // Registered under the empty name with empty help, so help lists skip it; it sends the window
    // report.
    addSubCommand("resolution",
                  {"", "", [this](int fd, const std::string&) { sendWindowReport(fd); }});
}

void Console::sendWindowReport(int fd)
{
    Director* director = Director::getInstanceIfExists();
    GLView* view = currentGLView();
    // Without a director or a view nothing is sent, not even the prompt.
    if (director == nullptr || view == nullptr) {
        return;
    }
    const Size points = director->getWinSize();
    const Size pixels = director->getWinSizeInPixels();
    const Size design = view->getDesignResolutionSize();
    const Rect visible = view->getVisibleRect();
    // Every size and coordinate is truncated to a whole number by the casts.
    Utility::sendPrintf(fd,
                        "Window Size:\n\t%d x %d (points)\n\t%d x %d (pixels)\n\t%d x %d (design "
                        "resolution)\nResolution Policy: %d\nVisible Rect:\n\torigin: %d x "
                        "%d\n\tsize: %d x %d\n",
                        static_cast<int>(points.width), static_cast<int>(points.height),
                        static_cast<int>(pixels.width), static_cast<int>(pixels.height),
                        static_cast<int>(design.width), static_cast<int>(design.height),
                        static_cast<int>(view->getResolutionPolicy()),
                        static_cast<int>(visible.origin.x), static_cast<int>(visible.origin.y),
                        static_cast<int>(visible.size.width), static_cast<int>(visible.size.height));
}

void Console::createCommandSceneGraph()
{
    addCommand({"scenegraph", "Print the scene graph", [this](int fd, const std::string&) {
                    runOnMainThread([this, fd] { sendSceneGraph(fd); });
                }});
}

void Console::sendSceneGraph(int fd)
{
    Utility::sendToConsole(fd, "\n", 1);
    Director* director = Director::getInstanceIfExists();
    Scene* scene = director != nullptr ? director->getRunningScene() : nullptr;
    int total = 0;
    // Depth first, each parent before its children, with one dash per level: the scene has an
    // empty prefix, its children "-" and grandchildren "--".
    std::function<void(Node*, int)> visit = [&](Node* node, int level) {
        // Counts every visited node including the scene; stays 0 without a running scene.
        ++total;
        std::string line(static_cast<size_t>(level), '-');
        Utility::sendPrintf(fd, "%s %s\n", line.c_str(), node->getDescription().c_str());
        for (Node* child : node->getChildren()) {
            visit(child, level + 1);
        }
    };
    if (scene != nullptr) {
        visit(scene, 0);
    }
    Utility::sendPrintf(fd, "Total Nodes: %d\n", total);
    Utility::sendPrompt(fd);
}

void Console::createCommandTexture()
{
    addCommand({"texture", "Flush or print the TextureCache info. Args: [-h | help | flush | ] ",
                [](int fd, const std::string&) {
                    // The info and the prompt are sent from the queued work on the main thread.
                    runOnMainThread([fd] {
                        if (TextureCache* cache = currentTextureCache()) {
                            Utility::sendPrintf(fd, "%s", cache->getCachedTextureInfo().c_str());
                        }
                        Utility::sendPrompt(fd);
                    });
                }});
    addSubCommand("texture", {"flush", "Purges the dictionary of loaded textures.",
                              [](int, const std::string&) {
                                  // Queued to the main thread, unlike the fileutils flush, which
                                  // runs at once.
                                  runOnMainThread([] {
                                      if (TextureCache* cache = currentTextureCache()) {
                                          cache->removeAllTextures();
                                      }
                                  });
                              }});
}

void Console::createCommandTouch()
{
    // No callback: this command only groups its subcommands.
    addCommand({"touch",
                "simulate touch event via console, type -h or [touch help] to list supported "
                "directives"});
    addSubCommand("touch", {"tap", "touch tap x y: simulate touch tap at (x,y).",
                            [this](int fd, const std::string& args) {
                                commandTouchSubCommandTap(fd, args);
                            }});
    addSubCommand("touch",
                  {"swipe", "touch swipe x1 y1 x2 y2: simulate touch swipe from (x1,y1) to (x2,y2).",
                   [this](int fd, const std::string& args) {
                       commandTouchSubCommandSwipe(fd, args);
                   }});
}

void Console::commandTouchSubCommandTap(int fd, const std::string& args)
{
    const std::vector<std::string> pieces = Utility::split(args, ' ');
    // Needs exactly three space-separated pieces whose last two are numbers; the first is not
    // read. A double space makes an empty piece, so the check fails.
    if (pieces.size() != 3 || !Utility::isFloat(pieces[1]) || !Utility::isFloat(pieces[2])) {
        Utility::sendPrintf(fd, "%s", kInvalidTouchArguments);
        return;
    }
    const float x = static_cast<float>(utils::atof(pieces[1].c_str()));
    const float y = static_cast<float>(utils::atof(pieces[2].c_str()));
    // A fresh id per gesture, so the begin and end events refer to the same touch.
    touchId_ = newTouchId();
    // Begin and end are queued at the same point with no move between them.
    queueTouch(&GLView::handleTouchesBegin, touchId_, x, y);
    queueTouch(&GLView::handleTouchesEnd, touchId_, x, y);
}

void Console::commandTouchSubCommandSwipe(int fd, const std::string& args)
{
    const std::vector<std::string> pieces = Utility::split(args, ' ');
    // Five pieces, of which the last four must be numbers; otherwise nothing is queued.
    if (pieces.size() != 5 || !Utility::isFloat(pieces[1]) || !Utility::isFloat(pieces[2]) ||
        !Utility::isFloat(pieces[3]) || !Utility::isFloat(pieces[4])) {
        Utility::sendPrintf(fd, "%s", kInvalidTouchArguments);
        return;
    }
    const float x1 = static_cast<float>(utils::atof(pieces[1].c_str()));
    const float y1 = static_cast<float>(utils::atof(pieces[2].c_str()));
    const float x2 = static_cast<float>(utils::atof(pieces[3].c_str()));
    const float y2 = static_cast<float>(utils::atof(pieces[4].c_str()));
    touchId_ = newTouchId();
    queueTouch(&GLView::handleTouchesBegin, touchId_, x1, y1);

    // One unit per move along the longer axis; the other axis moves in equal steps, so the
    // path is a straight line from start to end.
    const float dx = std::fabs(x1 - x2);
    const float dy = std::fabs(y1 - y2);
    const float along = dx > dy ? dx : dy;
    if (along > 1.0f) {
        const float stepX = (x2 - x1) / along;
        const float stepY = (y2 - y1) / along;
        // From (0, 0) to (10, 4), along is 10 with steps 1 and 0.4: moves go to (1, 0.4) through
        // (9, 3.6), then the end lands on (10, 4). With along of 1 or less only begin and end are
        // queued.
        for (int i = 1; along - static_cast<float>(i - 1) > 1.0f; ++i) {
            queueTouch(&GLView::handleTouchesMoveWithoutForce, touchId_,
                       x1 + stepX * static_cast<float>(i), y1 + stepY * static_cast<float>(i));
        }
    }
    queueTouch(&GLView::handleTouchesEnd, touchId_, x2, y2);
}

void Console::createCommandUpload()
{
    addCommand({"upload", "upload file. Args: [filename base64_encoded_data]",
                [this](int fd, const std::string&) { commandUpload(fd); }});
}

void Console::commandUpload(int fd)
{
    std::string name;
    // The name is read one byte at a time up to the first space, end of stream, a read error or
    // kMaxUploadNameLength characters; EINTR is retried.
    while (name.size() < kMaxUploadNameLength) {
        char c = 0;
        const ssize_t received = ::read(fd, &c, 1);
        if (received < 0 && errno == EINTR) {
            continue;
        }
        if (received <= 0 || c == ' ') {
            break;
        }
        name.push_back(c);
    }
    // An invalid name is refused before any file is opened.
    if (!isValidUploadName(name)) {
        Utility::sendPrintf(fd, "upload: invalid file name!\n");
        return;
    }
    FileUtils* files = FileUtils::getInstance();
    FILE* file = nullptr;
    if (files != nullptr) {
        // Read at each upload, not once: the folder may be set after the console is made.
        const std::string path =
            FileUtils::withTrailingSlash(files->getWritablePath()) + name;
        // "wb" creates the file or truncates an existing one of that name.
        file = std::fopen(files->pathForFopen(path).c_str(), "wb");
    }
    if (file == nullptr) {
        Utility::sendPrintf(fd, "can't create file!\n");
        return;
    }
    for (;;) {
        char group[kBase64GroupSize] = {'=', '=', '=', '='};
        bool more = false;
        // Data is read four characters at a time. The loop ends at the first incomplete group: a
        // newline right after a full group, a newline mid-group, end of stream or an error. Each
        // full group's decoded bytes are appended to the file.
        const ssize_t received = Utility::recvUntilNewline(fd, group, kBase64GroupSize, &more);
        if (received < static_cast<ssize_t>(kBase64GroupSize)) {
            break;
        }
        unsigned char* decoded = nullptr;
        const int length = base64DecodeAlloc(reinterpret_cast<unsigned char*>(group),
                                             kBase64GroupSize, &decoded);
        if (length > 0 && decoded != nullptr) {
            std::fwrite(decoded, 1, static_cast<size_t>(length), file);
        }
        // Released on every pass, including when decoding produced nothing.
        std::free(decoded);
    }
    // No reply or prompt is sent after an upload finishes.
    std::fclose(file);
}

void Console::createCommandVersion()
{
    addCommand({"version", "print version string ", [](int fd, const std::string&) {
                    Utility::sendPrintf(fd, "%s\n", engineVersion());
                }});
}

}  // namespace engine
