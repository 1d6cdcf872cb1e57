// The app's private data folder, where saves and settings live. Chosen once at startup:
// --data-dir, then STACKSERVE_DATA_DIR, then the platform's per-app folder.
#pragma once

#include <string>

namespace engine {

class DataFolder {
public:
    // `explicitPath` comes from --data-dir (empty if not given). Creates the folder and its
    // parents if missing. Returns false, logging why, if it cannot be used; Path() is then
    // empty so nothing gets written to a folder nobody chose.
    static bool Initialize(const std::string& explicitPath);
    // Without a trailing slash; empty before a successful Initialize.
    static const std::string& Path();

    // Takes "<folder>/stackserve.lock" for the rest of the run (until Unlock or the next
    // Initialize), so a second game on the same folder cannot interleave its saves with ours.
    // False, logging why, when another game holds it or it cannot be made.
    static bool LockForThisRun();
    static void Unlock();
};

}  // namespace engine
