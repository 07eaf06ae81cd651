/*
 * Talks to a preloaded full-disk shim by looking up its exported functions in the running process.
 * loaded checks that the shim is there, and fill, makeReadOnly, points and failures forward to it.
 * When the shim is absent, rerunPreloaded starts the test binary again, limited to the current
 * test, with the shim added to LD_PRELOAD. It then waits for that child and returns its exit
 * status.
 */
#include "tests/support/FullDisk.h"

#include "tests/support/ChildEnvironment.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

extern char** environ;

namespace testsupport::fulldisk {

namespace {

template <typename Function>
Function find(const char* name)
{
    // RTLD_DEFAULT searches every object already loaded, so the symbol is found only if the shim
    // was preloaded; a missing symbol gives null.
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

bool startsWith(const char* entry, const char* name)
{
    return std::strncmp(entry, name, std::strlen(name)) == 0;
}

}  // namespace

bool loaded()
{
    return find<void (*)(const char*, long)>("fulldisk_fill") != nullptr;
}

int rerunPreloaded(const std::string& shimPath)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test == nullptr) {
        return -1;
    }
    // The buffer is zeroed and readlink is given one byte less, because readlink does not add a
    // terminating NUL.
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return -1;
    }
    // The filter names only the running test, so the child runs just this one test case.
    std::string filter =
        std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    std::vector<std::string> arguments = {self, filter};
    // Preloaded after any library a sanitizer already asks for; a sanitizer runtime then is
    // not the first library, which it checks unless told not to.
    std::string preload = "LD_PRELOAD=" + shimPath;
    std::string asan = "ASAN_OPTIONS=verify_asan_link_order=0";
    std::vector<std::string> environment;
    // Any existing LD_PRELOAD and ASAN_OPTIONS are merged into the new values rather than copied
    // twice; every other variable passes through unchanged.
    for (char** e = environ; *e != nullptr; ++e) {
        if (startsWith(*e, "LD_PRELOAD=")) {
            preload += std::string(":") + (*e + std::strlen("LD_PRELOAD="));
        } else if (startsWith(*e, "ASAN_OPTIONS=")) {
            asan += std::string(":") + (*e + std::strlen("ASAN_OPTIONS="));
        } else {
            environment.emplace_back(*e);
        }
    }
    environment.push_back(preload);
    environment.push_back(asan);
    std::vector<char*> argv = spawnList(arguments);
    std::vector<char*> envp = spawnList(environment);
    pid_t pid = 0;
    if (posix_spawn(&pid, self, nullptr, nullptr, argv.data(), envp.data()) != 0) {
        return -1;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    // A child killed by a signal gives -1, the same as a failure to spawn or wait.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void fill(const std::string& prefix, long nth)
{
    auto call = find<void (*)(const char*, long)>("fulldisk_fill");
    // ASSERT_NE returns from this function on failure, so the call below never goes through a null
    // pointer.
    ASSERT_NE(call, nullptr) << "the full-disk shim is not preloaded";
    call(prefix.c_str(), nth);
}

void makeReadOnly(const std::string& prefix)
{
    auto call = find<void (*)(const char*)>("fulldisk_read_only");
    ASSERT_NE(call, nullptr) << "the full-disk shim is not preloaded";
    call(prefix.c_str());
}

void makeRoom()
{
    // An empty prefix tells the shim to give the room back.
    fill(std::string());
}

long points()
{
    auto call = find<long (*)()>("fulldisk_points");
    // Without the shim this returns -1, which no real count can be.
    return call != nullptr ? call() : -1;
}

long failures()
{
    auto call = find<long (*)()>("fulldisk_failures");
    return call != nullptr ? call() : -1;
}

}  // namespace testsupport::fulldisk
