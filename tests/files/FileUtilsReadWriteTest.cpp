/*
 * Tests reading, writing and managing files through the file layer. Reads are checked for the
 * status they report and for how the whole-file reads agree with it. Writes either leave the new
 * contents or keep the old file, with no temporary files left beside it. Extensions, sizes,
 * renames, removals, directory trees, listings, zip entries and the read size bound are covered
 * too. Tests that change process state, such as a file mode or the file-size limit, restore it
 * before asserting, and tests that rely on permission bits skip when run as root.
 */
#include "FilesTestSupport.h"
#include "engine/platform/ResizableBuffer.h"
#include "tests/support/LogCapture.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

using engine::Data;
using engine::FileUtils;
using filestest::FileLayerTest;
using filestest::readFile;
using filestest::writeFile;
using Status = engine::FileUtils::Status;

namespace {

bool runningAsRoot()
{
    // An effective user id of 0 ignores permission bits, so the tests that need a refusal skip.
    return geteuid() == 0;
}

// Names in a folder other than the given ones (temporary files left behind).
std::vector<std::string> strayFiles(const std::string& folder, const std::string& keep)
{
    std::vector<std::string> stray;
    // directory_iterator never yields "." or "..", so a folder holding only keep gives an empty
    // result. Anything else found after a write was left behind by it.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename() != keep) {
            stray.push_back(entry.path().filename());
        }
    }
    return stray;
}

}  // namespace

TEST_F(FileLayerTest, ReadStatusTable)
{
    addToBundle("empty.txt", "");
    addToBundle("text.txt", "hello");
    addToBundle("folder/inside.txt");
    struct Case {
        const char* name;
        Status status;
        const char* contents;
    };
    // Each row is checked through four read paths, which must agree. A missing name and "" give
    // NOT_EXISTS, a directory gives NOT_REGULAR_FILE, and an empty file is OK with no bytes.
    const Case cases[] = {
        {"", Status::NOT_EXISTS, ""},
        {"missing.txt", Status::NOT_EXISTS, ""},
        {"folder", Status::NOT_REGULAR_FILE, ""},
        {"empty.txt", Status::OK, ""},
        {"text.txt", Status::OK, "hello"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "old";
        engine::ResizableBufferAdapter<std::string> buffer(&text);
        const Status status = files()->getContents(c.name, &buffer);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(files()->getStringFromFile(c.name), c.contents);
        const Data data = files()->getDataFromFile(c.name);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.getBytes()),
                              static_cast<size_t>(data.getSize())),
                  c.contents);
        // getFileData overwrites the -5 with the content length, 0 on failure. It returns null for
        // an empty file as well as for any failure, so a buffer comes back only for a non-empty
        // file that was read OK, and it is released with std::free.
        int64_t size = -5;
        unsigned char* bytes = files()->getFileData(c.name, "rb", &size);
        EXPECT_EQ(size, static_cast<int64_t>(std::string(c.contents).size()));
        EXPECT_EQ(bytes != nullptr, c.status == Status::OK && c.contents[0] != '\0');
        std::free(bytes);
    }
}

TEST_F(FileLayerTest, UnreadableFileFailsToOpen)
{
    if (runningAsRoot()) {
        GTEST_SKIP() << "root reads files whatever their mode";
    }
    const std::string path = addToBundle("secret.txt", "data");
    // Mode 0 removes every permission, so opening fails and the string read gives "".
    chmod(path.c_str(), 0);
    std::string text;
    engine::ResizableBufferAdapter<std::string> buffer(&text);
    EXPECT_EQ(files()->getContents("secret.txt", &buffer), Status::OPEN_FAILED);
    EXPECT_EQ(files()->getStringFromFile("secret.txt"), "");
}

TEST_F(FileLayerTest, ShortReadReportsFailureAndAnswersTheBytesRead)
{
    // Kernel attribute files announce a page but hold a few bytes.
    const char* path = "/sys/devices/system/cpu/online";
    struct stat st;
    const std::string contents = readFile(path);
    // The test skips unless stat reports more bytes than a full read returns, as a kernel
    // attribute file that announces a page does.
    if (stat(path, &st) != 0 || contents.empty() ||
        st.st_size <= static_cast<off_t>(contents.size())) {
        GTEST_SKIP() << "no file whose size overstates its contents";
    }
    std::string text;
    engine::ResizableBufferAdapter<std::string> buffer(&text);
    // A short read reports READ_FAILED, yet the buffer still holds the bytes that were read.
    // getFileData alone returns null with size 0.
    EXPECT_EQ(files()->getContents(path, &buffer), Status::READ_FAILED);
    EXPECT_EQ(text, contents);
    // The whole-file reads hand over what was read; only the status and getFileData tell.
    EXPECT_EQ(files()->getStringFromFile(path), contents);
    const Data data = files()->getDataFromFile(path);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.getBytes()),
                          static_cast<size_t>(data.getSize())),
              contents);
    int64_t size = -5;
    EXPECT_EQ(files()->getFileData(path, "rb", &size), nullptr);
    EXPECT_EQ(size, 0);
}

TEST_F(FileLayerTest, WritesReplaceTheFileAndLeaveNoTemporaryFiles)
{
    const std::string path = documents_.file("save.dat");
    EXPECT_TRUE(files()->writeStringToFile("first", path));
    EXPECT_EQ(readFile(path), "first");
    Data data;
    data.copy(reinterpret_cast<const unsigned char*>("second!"), 7);
    EXPECT_TRUE(files()->writeDataToFile(data, path));
    EXPECT_EQ(readFile(path), "second!");
    // Writing an empty Data leaves an empty file rather than failing. After the three writes only
    // save.dat is in the folder. A write into a missing folder fails, since no folders are made,
    // and so does a write to a path that is a directory.
    EXPECT_TRUE(files()->writeDataToFile(Data(), path));
    EXPECT_EQ(readFile(path), "");
    EXPECT_TRUE(strayFiles(documents_.path(), "save.dat").empty());
    EXPECT_FALSE(files()->writeStringToFile("x", documents_.file("no/such/folder/f")));
    EXPECT_FALSE(files()->writeStringToFile("x", documents_.path()));
}

TEST_F(FileLayerTest, FailedWriteLeavesTheOldFileWhole)
{
    const std::string path = documents_.file("save.dat");
    writeFile(path, "precious");
    // A file-size limit makes the write fail part-way, also for root.
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    // SIGXFSZ is ignored so that writing past the limit returns an error instead of ending the
    // process. With the limit at 4 bytes, the 1000-byte write fails part-way.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = old;
    tiny.rlim_cur = 4;
    setrlimit(RLIMIT_FSIZE, &tiny);
    const bool written = files()->writeStringToFile(std::string(1000, 'z'), path);
    // The limit and the handler are restored before any assertion, so a failing check cannot leave
    // them set for later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(readFile(path), "precious");
    EXPECT_TRUE(strayFiles(documents_.path(), "save.dat").empty());
}

TEST_F(FileLayerTest, WriteIntoReadOnlyFolderFails)
{
    if (runningAsRoot()) {
        GTEST_SKIP() << "root writes into read-only folders";
    }
    const std::string path = documents_.file("save.dat");
    writeFile(path, "precious");
    // With the folder's write permission removed, no entry can be created or replaced in it, so
    // the write fails although save.dat exists. Permission is restored before the read so the
    // folder can be cleaned up.
    chmod(documents_.path().c_str(), 0555);
    EXPECT_FALSE(files()->writeStringToFile("new", path));
    chmod(documents_.path().c_str(), 0755);
    EXPECT_EQ(readFile(path), "precious");
}

TEST_F(FileLayerTest, FileExtensionLooksAtTheLastComponent)
{
    struct Case {
        const char* path;
        const char* extension;
    };
    // The extension runs from the last "." of the last path component, lowercased and including
    // the dot. A dot in a folder name does not count, and a name that starts with a dot, like
    // ".hidden", is all extension.
    const Case cases[] = {
        {"Image.PNG", ".png"},     {"noext", ""},      {"name.", "."},
        {"a.dir/file", ""},        {"a.dir/f.Tar.GZ", ".gz"}, {"/x/.hidden", ".hidden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(files()->getFileExtension(c.path), c.extension);
    }
}

TEST_F(FileLayerTest, SizesRenamesAndRemovals)
{
    addToBundle("five.txt", "12345");
    EXPECT_EQ(files()->getFileSize("five.txt"), 5);
    // A missing relative name gives 0, while a missing absolute path gives -1.
    EXPECT_EQ(files()->getFileSize("missing.txt"), 0);
    EXPECT_EQ(files()->getFileSize(bundle_.file("missing.txt")), -1);

    const std::string folder = documents_.path() + "/";
    writeFile(folder + "a", "A");
    // The three-argument form joins the folder, which ends in "/", with each name; the
    // two-argument form takes full paths. Renaming or removing a path that no longer exists fails.
    EXPECT_TRUE(files()->renameFile(folder, "a", "b"));
    EXPECT_EQ(readFile(folder + "b"), "A");
    EXPECT_TRUE(files()->renameFile(folder + "b", folder + "c"));
    EXPECT_FALSE(files()->renameFile(folder + "b", folder + "d"));
    EXPECT_TRUE(files()->removeFile(folder + "c"));
    EXPECT_FALSE(files()->removeFile(folder + "c"));
}

TEST_F(FileLayerTest, CreateAndRemoveDirectoryTrees)
{
    const std::string deep = documents_.file("a/b/c");
    // createDirectory makes every missing parent and succeeds again on a folder that already
    // exists. removeDirectory removes a non-empty tree, and fails on a missing path or "".
    EXPECT_TRUE(files()->createDirectory(deep));
    EXPECT_TRUE(files()->isDirectoryExist(deep));
    EXPECT_TRUE(files()->createDirectory(deep));
    writeFile(deep + "/f.txt", "x");
    EXPECT_TRUE(files()->removeDirectory(documents_.file("a")));
    EXPECT_FALSE(files()->isDirectoryExist(documents_.file("a")));
    EXPECT_FALSE(files()->removeDirectory(documents_.file("a")));
    EXPECT_FALSE(files()->removeDirectory(""));
}

TEST_F(FileLayerTest, ListingsIncludeDotsAndRecurseParentsFirst)
{
    const std::string root = documents_.file("tree");
    files()->createDirectory(root + "/a");
    writeFile(root + "/a/b.txt", "b");
    const std::vector<std::string> emptyListing = [&] {
        files()->createDirectory(root + "/empty");
        return files()->listFiles(root + "/empty");
    }();
    // An empty folder still lists two entries, the dot entries, each ending in "/" as every
    // directory entry does.
    EXPECT_EQ(emptyListing.size(), 2u);
    for (const std::string& entry : emptyListing) {
        EXPECT_EQ(entry.back(), '/');
    }
    std::vector<std::string> all;
    files()->listFilesRecursively(root, &all);
    const auto a = std::find(all.begin(), all.end(), root + "/a/");
    const auto b = std::find(all.begin(), all.end(), root + "/a/b.txt");
    ASSERT_NE(a, all.end());
    ASSERT_NE(b, all.end());
    // Recursive listing puts a folder before what it holds.
    EXPECT_LT(a, b);
    EXPECT_TRUE(files()->listFiles(root + "/missing").empty());
}

TEST_F(FileLayerTest, ZipEntriesAreReadWholeOrNotAtAll)
{
    const std::string archive = documents_.file("pack.zip");
    // Builds a zip with one deflated entry of 5000 bytes.
    zipFile zip = zipOpen(archive.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    const std::string contents(5000, 'q');
    ASSERT_EQ(zipOpenNewFileInZip(zip, "dir/Entry.txt", nullptr, nullptr, 0, nullptr, 0, nullptr,
                                  Z_DEFLATED, Z_DEFAULT_COMPRESSION),
              ZIP_OK);
    zipWriteInFileInZip(zip, contents.data(), static_cast<unsigned>(contents.size()));
    zipCloseFileInZip(zip);
    zipClose(zip, nullptr);

    int64_t size = -1;
    unsigned char* bytes = files()->getFileDataFromZip(archive, "dir/Entry.txt", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), static_cast<size_t>(size)), contents);
    std::free(bytes);
    // Entry names are matched case-sensitively, and a miss sets size to 0.
    EXPECT_EQ(files()->getFileDataFromZip(archive, "dir/entry.txt", &size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(files()->getFileDataFromZip("", "x", &size), nullptr);

    // A damaged copy: the deflated bytes are flipped, so the entry fails its check.
    std::string damaged = readFile(archive);
    // The first occurrence of the name is in the entry's local header, and 13 is the name's
    // length. No extra field was written, so the deflated data follows the name.
    const size_t dataStart = damaged.find("dir/Entry.txt") + 13;
    for (size_t i = dataStart + 4; i < dataStart + 12 && i < damaged.size(); ++i) {
        // Up to eight bytes inside the deflated data are changed, staying within the file, so
        // reading the entry fails and nothing is returned.
        damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
    }
    writeFile(archive, damaged);
    bytes = files()->getFileDataFromZip(archive, "dir/Entry.txt", &size);
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(size, 0);
    std::free(bytes);
}

TEST_F(FileLayerTest, FileOverTheReadBoundIsRefusedUnreadWithOneLine)
{
    // A sparse file one byte over the bound: nothing is read, nothing kept half-read.
    const std::string path = addToBundle("huge.bin", "");
    // truncate extends the empty file to one byte over kMaxReadBytes without writing data, so no
    // disk space is needed.
    ASSERT_EQ(::truncate(path.c_str(), FileUtils::kMaxReadBytes + 1), 0);
    testsupport::LogCapture log;
    std::string text = "old";
    engine::ResizableBufferAdapter<std::string> buffer(&text);
    // The size is checked before reading: the buffer keeps "old" and exactly one log line names
    // the file.
    EXPECT_EQ(files()->getContents("huge.bin", &buffer), Status::TOO_LARGE);
    EXPECT_EQ(text, "old");
    EXPECT_EQ(log.count("huge.bin"), 1);
    EXPECT_EQ(log.lines().size(), 1u);
    int64_t size = -1;
    EXPECT_EQ(files()->getFileData("huge.bin", "rb", &size), nullptr);
    EXPECT_EQ(size, 0);
    // A file under the bound is read as before.
    ASSERT_EQ(::truncate(path.c_str(), 16), 0);
    EXPECT_EQ(files()->getContents("huge.bin", &buffer), Status::OK);
    // Extending with truncate gives zero bytes, and a successful read replaces the buffer's old
    // contents with exactly the file's 16 bytes.
    EXPECT_EQ(text, std::string(16, '\0'));
}
