// ByteWriter/ByteReader: the saved layout is fixed, and damaged input is refused without
// reading a byte past the end.
#include "engine/platform/Bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {

TEST(ByteWriterReader, RoundTripsExtremesInOrder) {
    const std::string withNul("a\0b", 3);
    ByteWriter writer;
    writer.WriteInt32(std::numeric_limits<int32_t>::min());
    writer.WriteInt32(-1);
    writer.WriteInt64(std::numeric_limits<int64_t>::max());
    writer.WriteInt64(std::numeric_limits<int64_t>::min());
    writer.WriteBool(true);
    writer.WriteBool(false);
    writer.WriteString("");
    writer.WriteString(withNul);

    ByteReader reader(writer.Data());
    int32_t int32a = 0, int32b = 0;
    int64_t int64a = 0, int64b = 0;
    bool boolA = false, boolB = true;
    std::string empty = "x", text;
    ASSERT_TRUE(reader.ReadInt32(int32a));
    ASSERT_TRUE(reader.ReadInt32(int32b));
    ASSERT_TRUE(reader.ReadInt64(int64a));
    ASSERT_TRUE(reader.ReadInt64(int64b));
    ASSERT_TRUE(reader.ReadBool(boolA));
    ASSERT_TRUE(reader.ReadBool(boolB));
    ASSERT_TRUE(reader.ReadString(empty));
    ASSERT_TRUE(reader.ReadString(text));
    EXPECT_TRUE(reader.AtEnd());

    EXPECT_EQ(int32a, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(int32b, -1);
    EXPECT_EQ(int64a, std::numeric_limits<int64_t>::max());
    EXPECT_EQ(int64b, std::numeric_limits<int64_t>::min());
    EXPECT_TRUE(boolA);
    EXPECT_FALSE(boolB);
    EXPECT_EQ(empty, "");
    EXPECT_EQ(text, withNul);
}

// Saves move between devices, so the bytes must not depend on the host.
TEST(ByteWriterReader, LayoutIsLittleEndian) {
    ByteWriter writer;
    writer.WriteInt32(0x01020304);
    writer.WriteInt64(-2);
    writer.WriteBool(true);
    writer.WriteString("hi");
    const std::vector<uint8_t> expected = {
        0x04, 0x03, 0x02, 0x01,                          // int32
        0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // int64 -2
        0x01,                                            // bool
        0x02, 0x00, 0x00, 0x00, 'h',  'i',               // u32 length + bytes
    };
    EXPECT_EQ(writer.Data(), expected);
}

// Each case hands the reader an exactly sized heap buffer, so a sanitizer build flags any
// over-read; the read must fail and leave the output alone.
TEST(ByteReader, RefusesShortOrInvalidInputWithoutOverReading) {
    using Read = std::function<bool(ByteReader&)>;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        Read read;
    };
    const Read readInt32 = [](ByteReader& r) {
        int32_t v = 7;
        return r.ReadInt32(v) || v != 7;
    };
    const Read readInt64 = [](ByteReader& r) {
        int64_t v = 7;
        return r.ReadInt64(v) || v != 7;
    };
    const Read readBool = [](ByteReader& r) {
        bool v = true;
        return r.ReadBool(v) || !v;
    };
    const Read readString = [](ByteReader& r) {
        std::string v = "keep";
        return r.ReadString(v) || v != "keep";
    };
    std::vector<Case> cases;
    for (size_t size = 0; size < 4; ++size) {
        cases.push_back({"int32 too short", std::vector<uint8_t>(size, 0xAB), readInt32});
        cases.push_back({"string length too short", std::vector<uint8_t>(size, 0), readString});
    }
    for (size_t size = 0; size < 8; ++size) {
        cases.push_back({"int64 too short", std::vector<uint8_t>(size, 0xAB), readInt64});
    }
    cases.push_back({"bool from nothing", {}, readBool});
    cases.push_back({"bool that is 2", {2}, readBool});
    cases.push_back({"bool that is 0xFF", {0xFF}, readBool});
    cases.push_back({"string one byte short", {3, 0, 0, 0, 'a', 'b'}, readString});
    cases.push_back({"string length near 4 GiB", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}, readString});

    for (const Case& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.name) + ", " + std::to_string(testCase.bytes.size()) +
                     " bytes");
        auto exact = std::make_unique<uint8_t[]>(testCase.bytes.size());
        std::copy(testCase.bytes.begin(), testCase.bytes.end(), exact.get());
        ByteReader reader({exact.get(), testCase.bytes.size()});
        EXPECT_FALSE(testCase.read(reader));
    }
}

// A chain of reads can be checked once at the end: after one failure the rest fail too,
// instead of reading the remaining bytes as the wrong fields.
TEST(ByteReader, StaysFailedAfterAFailedRead) {
    const std::vector<uint8_t> bytes = {2, 1, 0, 0, 0};
    ByteReader reader(bytes);
    bool flag = false;
    int32_t number = 0;
    EXPECT_FALSE(reader.ReadBool(flag));
    EXPECT_FALSE(reader.ReadInt32(number));
    EXPECT_TRUE(reader.Failed());
    EXPECT_FALSE(reader.AtEnd());
}

}  // namespace
}  // namespace engine
