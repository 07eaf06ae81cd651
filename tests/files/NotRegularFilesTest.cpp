// Every read path of the file layer refuses a folder, a pipe or a device put where a file was
// expected: before opening it (a pipe would hold the open until a writer came), with one log
// line, and with the empty answer of a file that cannot be read.

#include "FilesTestSupport.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/Scheduler.h"
#include "engine/platform/RegularFile.h"
#include "engine/platform/ResizableBuffer.h"
#include "engine/platform/ScriptRunner.h"
#include "engine/platform/linux/FontLibrary.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RowNames.h"
#include "tests/support/Waiting.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

using engine::FileUtils;
using filestest::FileLayerTest;
using Status = engine::FileUtils::Status;

namespace {

constexpr const char* kRefusal = "is not a regular file";

// A pipe with a writer waiting for a reader. A reader that opens the pipe meets the writer,
// which notes it and closes at once, so the reader sees the end instead of waiting for ever
// and the test can tell that the pipe was opened. Every reader reads before it returns, and
// the writer notes the meeting before it closes, so the note is there when the reader is back.
class WatchedPipe {
public:
    explicit WatchedPipe(std::string path) : path_(std::move(path))
    {
        made_ = ::mkfifo(path_.c_str(), 0600) == 0;
        if (made_) {
            writer_ = std::thread([this] {
                const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
                metReader_ = !finishing_.load();
                if (fd >= 0) {
                    ::close(fd);
                }
            });
        }
    }
    ~WatchedPipe() { finish(); }

    bool made() const { return made_; }
    // Lets a writer still waiting go (by meeting it here), and answers whether a reader other
    // than this one opened the pipe.
    bool finish()
    {
        if (writer_.joinable()) {
            finishing_ = true;
            const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            writer_.join();
            if (fd >= 0) {
                ::close(fd);
            }
        }
        return metReader_;
    }

private:
    std::string path_;
    bool made_ = false;
    std::atomic<bool> finishing_{false};
    bool metReader_ = false;
    std::thread writer_;
};

// One read path: reads the name (relative to the bundle) or the full path, and says whether
// it came back empty-handed.
struct ReadPath {
    const char* name;
    std::function<bool(FileUtils* files, const std::string& name, const std::string& fullPath,
                       engine::Director* director)>
        readsNothing;
};

bool emptyData(const engine::Data& data)
{
    return data.isNull() || data.getSize() == 0;
}

const ReadPath kReadPaths[] = {
    {"getContents",
     [](FileUtils* files, const std::string& name, const std::string&, engine::Director*) {
         std::string text = "old";
         engine::ResizableBufferAdapter<std::string> buffer(&text);
         return files->getContents(name, &buffer) == Status::NOT_REGULAR_FILE && text == "old";
     }},
    {"readFile",
     [](FileUtils*, const std::string&, const std::string& fullPath, engine::Director*) {
         std::string text;
         engine::ResizableBufferAdapter<std::string> buffer(&text);
         return FileUtils::readFile(fullPath, &buffer) == Status::NOT_REGULAR_FILE &&
                text.empty();
     }},
    {"openForReading",
     [](FileUtils*, const std::string&, const std::string& fullPath, engine::Director*) {
         int fd = 7;
         int64_t size = 7;
         return FileUtils::openForReading(fullPath, &fd, &size) == Status::NOT_REGULAR_FILE &&
                fd == -1 && size == 0;
     }},
    {"getStringFromFile",
     [](FileUtils* files, const std::string& name, const std::string&, engine::Director*) {
         return files->getStringFromFile(name).empty();
     }},
    {"getDataFromFile",
     [](FileUtils* files, const std::string& name, const std::string&, engine::Director*) {
         return emptyData(files->getDataFromFile(name));
     }},
    {"getFileData",
     [](FileUtils* files, const std::string& name, const std::string&, engine::Director*) {
         int64_t size = -1;
         unsigned char* bytes = files->getFileData(name, "rb", &size);
         std::free(bytes);
         return bytes == nullptr && size == 0;
     }},
    {"getValueMapFromFile",
     [](FileUtils* files, const std::string& name, const std::string&, engine::Director*) {
         return files->getValueMapFromFile(name).empty();
     }},
    {"getFileDataFromZip",
     [](FileUtils* files, const std::string&, const std::string& fullPath, engine::Director*) {
         int64_t size = -1;
         unsigned char* bytes = files->getFileDataFromZip(fullPath, "entry.txt", &size);
         std::free(bytes);
         return bytes == nullptr && size == 0;
     }},
    {"asynchronous getStringFromFile",
     [](FileUtils* files, const std::string& name, const std::string&,
        engine::Director* director) {
         bool answered = false;
         std::string text = "unset";
         files->getStringFromFile(name, [&](std::string s) {
             text = std::move(s);
             answered = true;
         });
         return testsupport::tickUntil(*director->getScheduler(), [&] { return answered; }) &&
                text.empty();
     }},
    {"asynchronous getDataFromFile",
     [](FileUtils* files, const std::string& name, const std::string&,
        engine::Director* director) {
         bool answered = false;
         bool empty = false;
         files->getDataFromFile(name, [&](engine::Data data) {
             empty = emptyData(data);
             answered = true;
         });
         return testsupport::tickUntil(*director->getScheduler(), [&] { return answered; }) &&
                empty;
     }},
    {"script file",
     [](FileUtils*, const std::string&, const std::string& fullPath, engine::Director*) {
         engine::ScriptRunner script;
         std::string error;
         return !script.loadFile(fullPath, &error) && !error.empty();
     }},
    {"system font file",
     [](FileUtils*, const std::string&, const std::string& fullPath, engine::Director*) {
         // The named file is refused; the library then stands in its default face.
         engine::FontLibrary& library = engine::FontLibrary::getInstance();
         std::lock_guard<std::mutex> lock(library.mutex());
         engine::FontFace* face = library.faceForName(fullPath);
         return face == nullptr || face->path() != fullPath;
     }},
};

enum class Kind { kFolder, kPipe, kDevice };

struct Row {
    const char* name;
    Kind kind;
};

const Row kRows[] = {
    {"folder", Kind::kFolder},
    {"pipe", Kind::kPipe},
    {"character device", Kind::kDevice},
};

class NotRegularFileTest : public filestest::DirectorFileLayerTest,
                           public testing::WithParamInterface<Row> {
protected:
    // Puts the row's kind of thing at the path: the pipe when it is one, else null.
    static std::unique_ptr<WatchedPipe> putInPlace(Kind kind, const std::string& fullPath)
    {
        std::unique_ptr<WatchedPipe> pipe;
        switch (kind) {
            case Kind::kFolder:
                EXPECT_EQ(::mkdir(fullPath.c_str(), 0700), 0);
                break;
            case Kind::kPipe:
                pipe = std::make_unique<WatchedPipe>(fullPath);
                EXPECT_TRUE(pipe->made());
                break;
            case Kind::kDevice:
                EXPECT_EQ(::symlink("/dev/null", fullPath.c_str()), 0);
                break;
        }
        return pipe;
    }
};

TEST_P(NotRegularFileTest, EveryReadPathRefusesItUnopenedWithOneLine)
{
    int index = 0;
    for (const ReadPath& read : kReadPaths) {
        SCOPED_TRACE(read.name);
        // A fresh name per read path: the layer caches what a lookup found.
        const std::string name = "thing" + std::to_string(index++) + ".plist";
        const std::string fullPath = bundle_.file(name);
        std::unique_ptr<WatchedPipe> pipe = putInPlace(GetParam().kind, fullPath);
        ASSERT_FALSE(HasFailure());
        testsupport::LogCapture log;
        EXPECT_TRUE(read.readsNothing(files(), name, fullPath, director_));
        if (pipe != nullptr) {
            EXPECT_FALSE(pipe->finish()) << "the pipe was opened";
        }
        EXPECT_EQ(log.count(kRefusal), 1);
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

// The same check for a reader with a bound of its own that says why in its own words (the
// game's): refused unopened, and without a line of the file layer's.
TEST_P(NotRegularFileTest, TheQuietCheckRefusesItUnopenedWithoutALine)
{
    const std::string fullPath = bundle_.file("thing");
    std::unique_ptr<WatchedPipe> pipe = putInPlace(GetParam().kind, fullPath);
    ASSERT_FALSE(HasFailure());
    testsupport::LogCapture log;
    int fd = 7;
    int64_t size = 7;
    EXPECT_EQ(engine::openRegularFile(fullPath, 1 << 20, &fd, &size), Status::NOT_REGULAR_FILE);
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(engine::openRegularFile(fullPath, 1 << 20, nullptr, nullptr),
              Status::NOT_REGULAR_FILE);
    if (pipe != nullptr) {
        EXPECT_FALSE(pipe->finish()) << "the pipe was opened";
    }
    EXPECT_TRUE(log.lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotRegularFileTest, testing::ValuesIn(kRows),
                         testsupport::RowNamesFromDescriptions());

// A regular file is held to the caller's bound (the size found is handed back so the caller
// can say it), and a missing one leaves errno telling why; neither is logged.
TEST_F(FileLayerTest, TheQuietCheckHoldsTheCallersBound)
{
    const std::string path = addToBundle("ten", "0123456789");
    testsupport::LogCapture log;
    int fd = 7;
    int64_t size = 0;
    EXPECT_EQ(engine::openRegularFile(path, 9, &fd, &size), Status::TOO_LARGE);
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(size, 10);
    EXPECT_EQ(engine::openRegularFile(path, 10, &fd, &size), Status::OK);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(size, 10);
    if (fd >= 0) {
        char bytes[16];
        EXPECT_EQ(::read(fd, bytes, sizeof bytes), 10);
        ::close(fd);
    }
    errno = 0;
    EXPECT_EQ(engine::openRegularFile(bundle_.file("missing"), 10, &fd, &size),
              Status::READ_FAILED);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
