// Little-endian byte writer and bounds-checked reader for save payloads: the layout is fixed
// so a save written on one device loads on any other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ByteWriter {
public:
    void WriteInt32(int32_t value);
    void WriteInt64(int64_t value);
    void WriteBool(bool value);
    // u32 byte count, then the bytes (no terminator).
    void WriteString(std::string_view value);

    const std::vector<uint8_t>& Data() const { return data; }

private:
    std::vector<uint8_t> data;
};

// Reads what ByteWriter wrote. Every Read returns false on short or invalid input, leaves the
// output untouched and never reads past the end; once a read fails the reader stays failed,
// so a chain of reads can be checked once at the end.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes(bytes) {}

    bool ReadInt32(int32_t& value);
    bool ReadInt64(int64_t& value);
    // Only 0 and 1 are booleans; anything else means the data is damaged.
    bool ReadBool(bool& value);
    bool ReadString(std::string& value);

    bool AtEnd() const { return position == bytes.size(); }
    size_t Remaining() const { return bytes.size() - position; }
    bool Failed() const { return failed; }

private:
    bool ReadRaw(size_t count, const uint8_t*& start);

    std::span<const uint8_t> bytes;
    size_t position = 0;
    bool failed = false;
};

}  // namespace engine
