// Fuzzes save file decoding: no input may crash or over-read, and whatever decodes must
// encode back to the very same bytes.
#include "engine/platform/Bytes.h"
#include "engine/platform/SaveFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Reads the payload as a game would: a mix of fields until the data runs out or is refused.
void ReadSomeFields(std::span<const uint8_t> payload) {
    engine::ByteReader reader(payload);
    for (int field = 0; field < 16 && !reader.AtEnd(); ++field) {
        int32_t small = 0;
        int64_t large = 0;
        bool flag = false;
        std::string text;
        bool ok = false;
        switch (field % 4) {
            case 0:
                ok = reader.ReadInt32(small);
                break;
            case 1:
                ok = reader.ReadString(text);
                break;
            case 2:
                ok = reader.ReadBool(flag);
                break;
            case 3:
                ok = reader.ReadInt64(large);
                break;
        }
        if (!ok) {
            return;
        }
    }
}

void DecodeAs(std::span<const uint8_t> bytes, std::string_view kind) {
    std::vector<uint8_t> payload;
    std::string reason;
    if (!engine::DecodeSaveFile(bytes, kind, payload, reason)) {
        if (reason.empty()) {
            __builtin_trap();  // a refusal must always say why
        }
        return;
    }
    const std::vector<uint8_t> again = engine::EncodeSaveFile(kind, payload);
    if (again.size() != bytes.size() || !std::equal(again.begin(), again.end(), bytes.begin())) {
        __builtin_trap();
    }
    ReadSomeFields(payload);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    DecodeAs(bytes, "REST");
    // The file's own tag too, so inputs of any kind can decode.
    if (size >= 10) {
        DecodeAs(bytes, std::string_view(reinterpret_cast<const char*>(data) + 6, 4));
    }
    // The reader on raw input as well, where checksums do not stand in the way.
    ReadSomeFields(bytes);
    return 0;
}
