/*
 * Makes a uniquely named temporary folder, writes files into it and removes it on destruction.
 * acceptPolicy writes a step script there and runs the game headless over the folder's data
 * directory through runToEnd. An empty root_ marks a failed creation, and ok() gates the run.
 */
#include "bench/support/ScratchFolder.h"

#include "bench/support/Spawn.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace benchsupport {

namespace {

// The policy dialog comes up over the splash; its Accept button is tapped (design points from
// the top left) and the main menu awaited.
constexpr const char* kAcceptPolicyScript =
    "wait 60\nexpect-log POLICYDIALOG\nwait 40\ntap 160 392\n"
    "expect-log LogEvent [Main Menu Screen]\nwait 30\n";

}  // namespace

ScratchFolder::ScratchFolder(const std::string& prefix)
{
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    // mkdtemp swaps the six X's for a unique suffix in place, so the buffer must be writable; on
    // failure root_ stays empty.
    if (mkdtemp(pattern.data()) != nullptr) {
        root_ = pattern;
    }
}

ScratchFolder::~ScratchFolder()
{
    if (!root_.empty() && std::getenv("PARVOLUX_BENCH_KEEP") == nullptr) {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(root_, ignored);
    }
}

std::string ScratchFolder::write(const std::string& name, const std::string& text) const
{
    const std::string file = path(name);
    std::ofstream(file) << text;
    return file;
}

bool ScratchFolder::acceptPolicy(const std::string& program,
                                 const std::vector<std::string>& arguments,
                                 const std::vector<std::string>& environment,
                                 std::string* output, const std::string& thenSteps) const
{
    const std::string script =
        write("accept-policy.txt", std::string(kAcceptPolicyScript) + thenSteps);
    std::vector<std::string> args = {program, "--headless", "--verbose", "--script", script};
    args.insert(args.end(), {"--data-dir", dataDir()});
    args.insert(args.end(), arguments.begin(), arguments.end());
    // ok() is checked before runToEnd, so nothing is started over a missing folder; only an exit
    // code of 0 counts.
    return ok() && runToEnd(args, environment, output) == 0;
}

std::string fileContent(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool pathExists(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

}  // namespace benchsupport
