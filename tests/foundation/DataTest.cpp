/*
 * Tests Data, an owning byte buffer. copy duplicates its input into its own memory, clears when
 * given length 0, and reads its input before freeing when the input lies inside its own buffer.
 * Moves transfer the pointer and leave the source null; moves from itself keep the bytes.
 * takeBuffer releases ownership to a caller who frees it. fastSet adopts a malloc'd buffer in
 * place of the old one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/foundation/Data.h"

using engine::Data;

namespace {

// Builds a Data holding its own copy of the string's bytes.
Data dataOf(const std::string& text)
{
    Data data;
    data.copy(reinterpret_cast<const unsigned char*>(text.data()),
              static_cast<int64_t>(text.size()));
    return data;
}

std::string textOf(const Data& data)
{
    return std::string(reinterpret_cast<const char*>(data.getBytes()),
                       static_cast<size_t>(data.getSize()));
}

TEST(Data, CopyDuplicatesBytes)
{
    const std::string text = "0123456789";
    Data data = dataOf(text);
    ASSERT_EQ(data.getSize(), 10);
    // The pointer differs from the string's, so copy took no reference to the input.
    EXPECT_NE(reinterpret_cast<const char*>(data.getBytes()), text.data());
    EXPECT_EQ(textOf(data), text);

    Data copy(data);
    // The copy constructor allocates new storage too.
    EXPECT_NE(copy.getBytes(), data.getBytes());
    EXPECT_EQ(textOf(copy), text);
}

TEST(Data, CopyOfEmptyClears)
{
    Data data = dataOf("0123456789");
    // A copy of length 0 returns 0 and leaves the Data null with size 0.
    EXPECT_EQ(data.copy(data.getBytes(), 0), 0);
    EXPECT_TRUE(data.isNull());
    EXPECT_EQ(data.getSize(), 0);

    Data other = dataOf("abc");
    other = Data();
    EXPECT_TRUE(other.isNull());
    EXPECT_EQ(other.getBytes(), nullptr);
}

TEST(Data, CopyFromInsideItselfReadsBeforeFreeing)
{
    Data data = dataOf("0123456789");
    // The source starts 4 bytes into the Data's own buffer, so it must be read before that buffer
    // is freed; the result is the last six bytes.
    EXPECT_EQ(data.copy(data.getBytes() + 4, 6), 6);
    EXPECT_EQ(textOf(data), "456789");
}

TEST(Data, MoveTakesBytesAndLeavesSourceNull)
{
    Data source = dataOf("abc");
    unsigned char* bytes = source.getBytes();
    Data target = dataOf("old");
    target = std::move(source);
    EXPECT_EQ(target.getBytes(), bytes);
    EXPECT_TRUE(source.isNull());

    Data& self = target;
    // Self-move assignment and move(self) must both leave the same pointer and bytes.
    target = std::move(self);
    target.move(target);
    EXPECT_EQ(target.getBytes(), bytes);
    EXPECT_EQ(textOf(target), "abc");
}

TEST(Data, TakeBufferHandsOwnershipOver)
{
    Data empty;
    int64_t size = 99;
    // On an empty Data, takeBuffer returns nullptr and sets size to 0, overwriting the 99.
    EXPECT_EQ(empty.takeBuffer(&size), nullptr);
    EXPECT_EQ(size, 0);

    Data data = dataOf("xyz");
    unsigned char* bytes = data.takeBuffer(&size);
    EXPECT_EQ(size, 3);
    EXPECT_TRUE(data.isNull());
    // After takeBuffer the caller owns the bytes and frees them with free.
    std::free(bytes);
}

TEST(Data, FastSetAdoptsAndReleasesPrevious)
{
    Data data = dataOf("first");
    // fastSet takes a malloc'd buffer without copying; the test never frees it, so Data owns it
    // from then on.
    auto* adopted = static_cast<unsigned char*>(std::malloc(4));
    std::memcpy(adopted, "next", 4);
    data.fastSet(adopted, 4);  // the earlier bytes are freed: the leak checker would see them
    EXPECT_EQ(data.getBytes(), adopted);
    EXPECT_EQ(textOf(data), "next");
}

}  // namespace
