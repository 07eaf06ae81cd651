#pragma once

#include <string>
#include <vector>

namespace benchsupport {

// A fresh folder under /tmp for one benchmark's run: the player's data folder, step scripts,
// logs and shader caches. Removed with the object, unless PARVOLUX_BENCH_KEEP is set (to look at
// the logs of a run that failed).
class ScratchFolder {
public:
    // Named /tmp/<prefix>-XXXXXX.
    explicit ScratchFolder(const std::string& prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // False when the folder could not be made.
    bool ok() const { return !root_.empty(); }
    const std::string& root() const { return root_; }
    std::string path(const std::string& name) const { return root_ + "/" + name; }
    // The player's data folder the game is started over (--data-dir).
    std::string dataDir() const { return path("data"); }

    // Writes the text to a file of the folder; the file's path.
    std::string write(const std::string& name, const std::string& text) const;

    // The player's first start over the data folder, headless: it answers the policy dialog,
    // so that every later start opens on the menus; then it takes the given script steps, if
    // any. The arguments are added to the program's, the entries to its environment. True when
    // it ended cleanly; what it printed goes to output when that is not null.
    bool acceptPolicy(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment, std::string* output = nullptr,
                      const std::string& thenSteps = "") const;

private:
    std::string root_;
};

// The whole content of a file; empty when it cannot be read.
std::string fileContent(const std::string& path);

// Whether anything (file or folder) is at the path.
bool pathExists(const std::string& path);

}  // namespace benchsupport
