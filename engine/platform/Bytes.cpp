// Byte writer and reader: values are assembled byte by byte so host endianness never leaks
// into saved data.
#include "engine/platform/Bytes.h"

namespace engine {

namespace {

// Lowest byte first: 0x01020304 with a byteCount of 4 is appended as 04 03 02 01.
void AppendLittleEndian(std::vector<uint8_t>& data, uint64_t value, int byteCount) {
    for (int i = 0; i < byteCount; ++i) {
        data.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

uint64_t LoadLittleEndian(const uint8_t* start, int byteCount) {
    uint64_t value = 0;
    for (int i = 0; i < byteCount; ++i) {
        // Widen before shifting: a bare uint8_t promotes to int, which is too narrow for the
        // shifts of 32 to 56 that an 8-byte value needs.
        value |= static_cast<uint64_t>(start[i]) << (8 * i);
    }
    return value;
}

}  // namespace

void ByteWriter::WriteInt32(int32_t value) {
    AppendLittleEndian(data, static_cast<uint32_t>(value), 4);
}

void ByteWriter::WriteInt64(int64_t value) {
    AppendLittleEndian(data, static_cast<uint64_t>(value), 8);
}

void ByteWriter::WriteBool(bool value) {
    data.push_back(value ? 1 : 0);
}

void ByteWriter::WriteString(std::string_view value) {
    AppendLittleEndian(data, static_cast<uint32_t>(value.size()), 4);
    data.insert(data.end(), value.begin(), value.end());
}

// On success `start` points into the reader's own bytes, with nothing copied, and the position
// moves past them; on failure neither changes.
bool ByteReader::ReadRaw(size_t count, const uint8_t*& start) {
    // Comparing with what is left, not adding `count` to the position, means no sum can wrap
    // around.
    if (failed || count > Remaining()) {
        failed = true;
        return false;
    }
    start = bytes.data() + position;
    position += count;
    return true;
}

bool ByteReader::ReadInt32(int32_t& value) {
    const uint8_t* start = nullptr;
    if (!ReadRaw(4, start)) {
        return false;
    }
    // FF FF FF FF loads as 4294967295 and turns back into -1 here.
    value = static_cast<int32_t>(static_cast<uint32_t>(LoadLittleEndian(start, 4)));
    return true;
}

bool ByteReader::ReadInt64(int64_t& value) {
    const uint8_t* start = nullptr;
    if (!ReadRaw(8, start)) {
        return false;
    }
    value = static_cast<int64_t>(LoadLittleEndian(start, 8));
    return true;
}

bool ByteReader::ReadBool(bool& value) {
    // The order matters: the byte may be looked at only once one is known to remain. A 2 fails the
    // reader without being consumed.
    if (failed || Remaining() < 1 || bytes[position] > 1) {
        failed = true;
        return false;
    }
    value = bytes[position] == 1;
    ++position;
    return true;
}

bool ByteReader::ReadString(std::string& value) {
    // Check the length against what is left before allocating, so a damaged length
    // cannot ask for gigabytes; on failure the reader does not advance.
    if (failed || Remaining() < 4) {
        failed = true;
        return false;
    }
    const auto length = static_cast<size_t>(LoadLittleEndian(bytes.data() + position, 4));
    // At least 4 bytes remain here, so the subtraction cannot wrap. With 10 left, a length of 6
    // passes and 7 fails.
    if (length > Remaining() - 4) {
        failed = true;
        return false;
    }
    const auto* start = reinterpret_cast<const char*>(bytes.data() + position + 4);
    value.assign(start, length);
    position += 4 + length;
    return true;
}

}  // namespace engine
