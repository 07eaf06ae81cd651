/*
 * Tests how the file layer turns a name into a full path: search paths and resolution directories
 * as set and read back, the order in which they are tried, the cache of found paths, the filename
 * lookup dictionary and its plist form, names relative to another file, existence checks and the
 * writable path. Each test runs on the FileLayerTest fixture, where addToBundle puts a file under
 * the bundle_ folder and returns its full path, and relative names resolve against that folder.
 * The documents_ folder is the default writable path.
 */
#include "FilesTestSupport.h"
#include "tests/support/LogCapture.h"

#include <cstdio>
#include <vector>

using filestest::FileLayerTest;
using Strings = std::vector<std::string>;

TEST_F(FileLayerTest, StartsWithRootSearchPathAndEmptyResolution)
{
    EXPECT_EQ(files()->getSearchPaths(), Strings{""});
    EXPECT_EQ(files()->getSearchResolutionsOrder(), Strings{""});
    const std::string path = addToBundle("a.png");
    EXPECT_EQ(files()->fullPathForFilename("a.png"), path);
}

// setSearchPaths adds a "/" to each non-empty entry that lacks one and appends the root entry ""
// only when none is given, keeping duplicates; {"a", "/abs/x/", "a"} becomes {"a/", "/abs/x/",
// "a/", ""}. getOriginalSearchPaths still returns the list exactly as given.
TEST_F(FileLayerTest, SearchPathsResolveAgainstTheRoot)
{
    struct Case {
        Strings given;
        Strings resolved;
    };
    const Case cases[] = {
        {{}, {""}},
        {{"images/hd"}, {"images/hd/", ""}},
        {{"a", "/abs/x/", "a"}, {"a/", "/abs/x/", "a/", ""}},
        {{""}, {""}},
        {{"", "b"}, {"", "b/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.given));
        files()->setSearchPaths(c.given);
        EXPECT_EQ(files()->getSearchPaths(), c.resolved);
        EXPECT_EQ(files()->getOriginalSearchPaths(), c.given);
    }
}

TEST_F(FileLayerTest, ResolutionOrderGetsSlashesAndATrailingEmptyEntry)
{
    // The same rule holds for resolution directories: "hd" becomes "hd/" with "" appended, while
    // {"", "x/"} already holds the empty entry and stays as it is. addSearchResolutionsOrder with
    // true puts its entry first; the default appends it after the "".
    files()->setSearchResolutionsOrder({"hd"});
    EXPECT_EQ(files()->getSearchResolutionsOrder(), (Strings{"hd/", ""}));
    files()->setSearchResolutionsOrder({"", "x/"});
    EXPECT_EQ(files()->getSearchResolutionsOrder(), (Strings{"", "x/"}));
    files()->setSearchResolutionsOrder({});
    EXPECT_EQ(files()->getSearchResolutionsOrder(), Strings{""});
    files()->addSearchResolutionsOrder("front", true);
    files()->addSearchResolutionsOrder("back");
    EXPECT_EQ(files()->getSearchResolutionsOrder(), (Strings{"front/", "", "back/"}));
}

TEST_F(FileLayerTest, SearchPathsAreTriedBeforeResolutionDirectories)
{
    addToBundle("images/hd/menu/lo/bg.png", "hd-lo");
    addToBundle("images/hd/menu/bg.png", "hd");
    addToBundle("menu/bg.png", "root");
    addToBundle("menu/lo/only.png", "root-lo");
    // Candidates are tried search path by search path, and within each one every resolution
    // directory is tried, inserted between the name's folder and its file name. For "menu/bg.png"
    // the first candidate is images/hd/menu/lo/bg.png, which wins over both images/hd/menu/bg.png
    // and the root copy. "menu/only.png" exists only as menu/lo/only.png and is found under the
    // root search path.
    files()->setSearchPaths({"images/hd"});
    files()->setSearchResolutionsOrder({"lo"});
    struct Case {
        const char* name;
        const char* found;  // relative to the bundle, empty for a miss
    };
    const Case cases[] = {
        {"menu/bg.png", "images/hd/menu/lo/bg.png"},
        {"menu/only.png", "menu/lo/only.png"},
        {"menu/none.png", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string expected = c.found[0] != '\0' ? bundle_.file(c.found) : "";
        EXPECT_EQ(files()->fullPathForFilename(c.name), expected);
    }
    // An absolute name comes back unchanged even when no such file exists, whereas a relative miss
    // gives "".
    EXPECT_EQ(files()->fullPathForFilename("/no/such/file"), "/no/such/file");
}

TEST_F(FileLayerTest, FoundPathsStayCachedUntilTheCachesAreCleared)
{
    const std::string path = addToBundle("a.png");
    ASSERT_EQ(files()->fullPathForFilename("a.png"), path);
    // The file is deleted behind the layer's back. Changing the resolution order, even to the same
    // list, does not drop the cached path, so the deleted path is still returned until
    // purgeCachedEntries.
    std::remove(path.c_str());
    files()->addSearchResolutionsOrder("hd", true);
    files()->setSearchResolutionsOrder(files()->getSearchResolutionsOrder());
    EXPECT_EQ(files()->fullPathForFilename("a.png"), path);
    files()->purgeCachedEntries();
    EXPECT_EQ(files()->fullPathForFilename("a.png"), "");
    // A miss is not cached: a file created afterwards is found.
    addToBundle("a.png");
    EXPECT_EQ(files()->fullPathForFilename("a.png"), path);
}

TEST_F(FileLayerTest, LookupDictionaryRenamesButStaysInsideTheRoot)
{
    const std::string target = addToBundle("new.png");
    engine::ValueMap lookup;
    lookup["old.png"] = engine::Value("new.png");
    lookup["escape.png"] = engine::Value("../outside.png");
    lookup["absolute.png"] = engine::Value("/etc/passwd");
    files()->setFilenameLookupDictionary(lookup);
    EXPECT_EQ(files()->fullPathForFilename("old.png"), target);
    // Capture starts after the valid rename, so only the two refused targets are counted. A target
    // that climbs out with ".." or is absolute is ignored with a log line, and the name maps to
    // itself.
    testsupport::LogCapture logs;
    EXPECT_EQ(files()->getNewFilename("escape.png"), "escape.png");
    EXPECT_EQ(files()->getNewFilename("absolute.png"), "absolute.png");
    EXPECT_EQ(logs.count("ignoring lookup target"), 2);
}

TEST_F(FileLayerTest, LookupDictionaryLoadsFromVersionOnePlist)
{
    const std::string target = addToBundle("real.png");
    addToBundle("lookup.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>metadata</key><dict><key>version</key><integer>1</integer></dict>
<key>filenames</key><dict><key>alias.png</key><string>real.png</string></dict>
</dict></plist>)");
    // The plist names the mapping under "filenames" with version 1 in "metadata", and it is found
    // through the search paths like any other bundle file.
    files()->loadFilenameLookupDictionaryFromFile("lookup.plist");
    EXPECT_EQ(files()->fullPathForFilename("alias.png"), target);
}

TEST_F(FileLayerTest, RelativeFileNamesStayInsideTheSheetFolder)
{
    struct Case {
        const char* name;
        const char* relativeTo;
        const char* expected;
    };
    // The name is joined to the folder of relativeTo; a relativeTo without a folder leaves the
    // name alone, and an absolute one keeps the result absolute. A name that ends up outside that
    // folder through "..", or is absolute, gives "" and logs a refusal, three in this table.
    // "..tex.png" is a plain file name and is accepted.
    const Case cases[] = {
        {"tex.png", "sheets/a.plist", "sheets/tex.png"},
        {"tex.png", "a.plist", "tex.png"},
        {"sub/tex.png", "/bundle/a.plist", "/bundle/sub/tex.png"},
        {"../tex.png", "sheets/a.plist", ""},
        {"a/../../tex.png", "sheets/a.plist", ""},
        {"/etc/tex.png", "sheets/a.plist", ""},
        {"..tex.png", "a.plist", "..tex.png"},
    };
    testsupport::LogCapture logs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(files()->fullPathFromRelativeFile(c.name, c.relativeTo), c.expected);
    }
    EXPECT_EQ(logs.count("refusing"), 3);
}

TEST_F(FileLayerTest, ExistenceOfFilesAndDirectories)
{
    addToBundle("dir/file.txt");
    EXPECT_TRUE(files()->isFileExist("dir/file.txt"));
    EXPECT_FALSE(files()->isFileExist("dir/missing.txt"));
    // isFileExist also answers true for absolute directories, whereas isDirectoryExist is false
    // for a regular file.
    EXPECT_TRUE(files()->isFileExist(bundle_.path()));  // absolute directories count
    EXPECT_TRUE(files()->isFileExist("/"));
    EXPECT_TRUE(files()->isDirectoryExist(bundle_.file("dir")));
    EXPECT_FALSE(files()->isDirectoryExist(bundle_.file("dir/file.txt")));
}

TEST_F(FileLayerTest, WritablePathIsDocumentsUnlessSet)
{
    // The default writable path is the documents folder with a trailing "/". setDocumentsPath adds
    // that slash and creates the folder, nested parents included. setWritablePath takes its
    // argument verbatim, without adding a slash.
    EXPECT_EQ(files()->getWritablePath(), documents_.path() + "/");
    files()->setDocumentsPath(documents_.file("nested/Documents"));
    EXPECT_EQ(files()->getWritablePath(), documents_.file("nested/Documents/"));
    EXPECT_TRUE(files()->isDirectoryExist(documents_.file("nested/Documents")));
    files()->setWritablePath("/somewhere");
    EXPECT_EQ(files()->getWritablePath(), "/somewhere");
}
