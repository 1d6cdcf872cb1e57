// FNV-1a over each file's relative path and bytes; not for security, only to tell content apart.
#include "engine/content/ContentDigest.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace engine {

namespace {

constexpr uint64_t FnvOffset = 14695981039346656037ull;
constexpr uint64_t FnvPrime = 1099511628211ull;

// FNV-1a step: xor the byte in, then multiply. The cast to unsigned char keeps bytes of 0x80 and
// above from being sign-extended, which would give another hash where char is signed.
void Mix(uint64_t& hash, const char* bytes, size_t count) {
    for (size_t index = 0; index < count; ++index) {
        hash ^= static_cast<unsigned char>(bytes[index]);
        hash *= FnvPrime;
    }
}

// Looks at each part of the path, so a plain file inside a hidden folder is left out too.
bool Hidden(const std::filesystem::path& relative) {
    return std::any_of(relative.begin(), relative.end(), [](const std::filesystem::path& part) {
        const std::string name = part.string();
        return name.size() > 1 && name[0] == '.' && name != "..";
    });
}

}  // namespace

std::string ContentDigest(const std::string& directory, const std::string& leaveOut) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code error;
    // The walk ends at the first step that fails; files gathered until then are still hashed.
    for (fs::recursive_directory_iterator walk(directory, error), end; !error && walk != end;
         walk.increment(error)) {
        const fs::path relative = fs::relative(walk->path(), directory, error);
        if (!error && walk->is_regular_file(error) && !Hidden(relative) &&
            (leaveOut.empty() || relative != leaveOut)) {
            // Forward slashes on every platform, so the hashed name does not depend on the
            // separator.
            files.push_back(relative.generic_string());
        }
    }
    // Directory order is unspecified; without the sort equal folders could give different digests.
    std::sort(files.begin(), files.end());

    uint64_t hash = FnvOffset;
    std::vector<char> buffer(1 << 16);
    for (const std::string& file : files) {
        // Name, size, bytes: no two different folders line up the same way.
        Mix(hash, file.c_str(), file.size() + 1);
        // The name went in with its terminating zero, which marks where it ends: "ab" then "c"
        // differs from "a" then "bc".
        std::ifstream in(fs::path(directory) / file, std::ios::binary);
        const uint64_t size = fs::file_size(fs::path(directory) / file, error);
        const uint64_t known = error ? 0 : size;
        Mix(hash, reinterpret_cast<const char*>(&known), sizeof known);
        // The last read comes up short and ends the loop; gcount keeps stale buffer bytes out of
        // the hash.
        while (in) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            Mix(hash, buffer.data(), static_cast<size_t>(in.gcount()));
        }
    }
    // 16 digits and the terminating zero.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace engine
