#pragma once

#include "engine/foundation/Ref.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

namespace engine {

// The debug console's command table: named text commands with help texts and sub-commands
// that inspect and steer the running engine. Its network side is never started here, so the
// table stays idle; commands are reached by calling them with a descriptor to answer on.
class Console : public Ref {
public:
    // Callback arguments: the descriptor to answer on and the text after the command's name.
    using Callback = std::function<void(int fd, const std::string& args)>;

    class Command {
    public:
        Command();
        Command(const std::string& name, const std::string& help);
        Command(const std::string& name, const std::string& help, const Callback& callback);
        // Copies are deep: sub-commands are copied too.
        Command(const Command& other);
        Command& operator=(const Command& other);
        ~Command();

        // Replaces a sub-command of the same name.
        void addSubCommand(const Command& subCommand);
        const Command* getSubCommand(const std::string& name) const;

        const std::string& getName() const { return name_; }
        const std::string& getHelp() const { return help_; }
        // A copy, so that the command run through it may replace itself or its command
        // (addCommand, addSubCommand under the same name) while it runs.
        Callback getCallback() const { return callback_; }

        // Sends the header, then a tab, the name and the help text of every entry that has a
        // help text, the help texts starting at the fourth tab stop.
        static void commandHelp(int fd, const std::unordered_map<std::string, Command*>& commands,
                                const std::string& header);

    private:
        void copySubCommands(const Command& other);
        void deleteSubCommands();

        std::string name_;
        std::string help_;
        Callback callback_;
        std::unordered_map<std::string, Command*> subCommands_;  // owned
    };

    // Text helpers of the command layer.
    class Utility {
    public:
        // The prompt is never sent on its own. Sends in pieces of at most 512 bytes; returns
        // the sum of what the sends reported.
        static ssize_t sendToConsole(int fd, const void* buffer, size_t length, int flags = 0);
        // Formats (cut at kSendBufferSize bytes) and sends.
        static ssize_t sendPrintf(int fd, const char* format, ...)
            __attribute__((format(printf, 2, 3)));
        static void sendPrompt(int fd);
        // The pieces between delimiters, empty ones included, none after a final delimiter.
        static std::vector<std::string> split(const std::string& text, char delimiter);
        // The whole text is one floating-point number, without surrounding white space.
        static bool isFloat(const std::string& text);
        // Reads one byte at a time up to a line feed (not stored) or count bytes.
        static ssize_t recvUntilNewline(int fd, char* buffer, size_t count, bool* more);
        static const std::string& getPrompt();

        static constexpr size_t kSendChunk = 512;
        static constexpr size_t kSendBufferSize = 16386;
    };

    Console();
    ~Console() override;

    // Replaces a command of the same name.
    void addCommand(const Command& command);
    // Nothing when no command has that name.
    void addSubCommand(const std::string& commandName, const Command& subCommand);
    const Command* getCommand(const std::string& name) const;
    const std::unordered_map<std::string, Command*>& getCommands() const { return commands_; }

    virtual char getCommandSeparator() const { return commandSeparator_; }
    virtual void setCommandSeparator(char separator) { commandSeparator_ = separator; }

    // Every logged line reaches here, from any thread; a copy is kept only while forwarding is
    // on.
    void log(const char* text);
    bool isForwardingDebugMessages() const { return sendDebugStrings_; }
    std::vector<std::string> getDebugMessages() const;

    // Sends the running scene's tree, one node a line, then the node count.
    void sendSceneGraph(int fd);
    void sendFileUtilsInfo(int fd);
    // Window size, pixels, design resolution, policy and visible rectangle.
    void sendWindowReport(int fd);

private:
    void createCommandAllocator();
    void createCommandConfig();
    void createCommandDebugMsg();
    void createCommandDirector();
    void createCommandExit();
    void createCommandFileUtils();
    void createCommandFps();
    void createCommandHelp();
    void createCommandProjection();
    void createCommandResolution();
    void createCommandSceneGraph();
    void createCommandTexture();
    void createCommandTouch();
    void createCommandUpload();
    void createCommandVersion();

    void commandTouchSubCommandTap(int fd, const std::string& args);
    void commandTouchSubCommandSwipe(int fd, const std::string& args);
    void commandUpload(int fd);

    char commandSeparator_ = '|';
    std::vector<int> connections_;  // never filled: no server is started
    std::unordered_map<std::string, Command*> commands_;  // owned
    // Switched on the frames' thread, read by every thread that logs.
    std::atomic<bool> sendDebugStrings_{false};
    mutable std::mutex debugStringsMutex_;  // guards debugStrings_
    std::vector<std::string> debugStrings_;
    intptr_t touchId_ = 0;
};

}  // namespace engine
