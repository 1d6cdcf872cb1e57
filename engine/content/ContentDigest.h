// A fingerprint of a content folder: every file's path and bytes, so a replay can tell whether
// it plays against the content it was recorded with.
#pragma once

#include <string>

namespace engine {

// 16 hex digits over every regular file under `directory` (hidden files, and the file named
// `leaveOut` at its top if given, left out), in path order. Any change of a file's name or
// bytes changes it. A folder that cannot be read gives the digest of what could be.
std::string ContentDigest(const std::string& directory, const std::string& leaveOut = "");

}  // namespace engine
