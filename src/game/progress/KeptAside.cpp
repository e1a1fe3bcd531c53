// Damaged copies kept aside (see KeptAside.h).
#include "game/progress/KeptAside.h"

#include "fs/IFileSystem.h"
#include "fs/SafeWrite.h"

namespace th {

namespace {

// Reads a player's file up to a byte limit, hands the text to the caller's parser and, when the
// parser leaves something out or refuses it, stores the same bytes under a spare name. The copy
// comes from the text already in memory, so it holds just what the parser was given. This count
// bounds how many names are tried.
constexpr int kMaxAsideNames = 100;

} // namespace

std::string KeepAside(IFileSystem& fs, const char* path, const std::string& bytes, size_t maxBytes, std::string* failure) {
    if (!path) return {};
    for (int n = 1; n <= kMaxAsideNames; ++n) {
        std::string aside = std::string(path) + ".damaged" + (n > 1 ? "." + std::to_string(n) : "");
        std::string kept;
        const CappedRead there = ReadCappedFile(fs, aside.c_str(), maxBytes, kept);
        if (there == CappedRead::Read && kept == bytes) return aside; // kept at an earlier start
        // Only a missing name is free. One that holds other bytes, or is too large to compare, is
        // passed over so an earlier copy is not overwritten: with ".damaged" taken, ".damaged.2"
        // is tried next.
        if (there != CappedRead::Missing) continue;
        return SafeWriteBytes(fs, aside.c_str(), bytes, failure) ? aside : std::string();
    }
    return {};
}

bool LoadLenientFile(IFileSystem& fs, const char* path, size_t maxBytes, std::string& problem,
                     const std::function<bool(const std::string& text, std::string& error)>& parse) {
    problem.clear();
    std::string text, error;
    const CappedRead read = ReadCappedFile(fs, path, maxBytes, text);
    // The parser does not run here, so a caller must empty its result before the call.
    if (read == CappedRead::Missing) return true;
    const std::string shown = ShownPath(path);
    if (read == CappedRead::TooLarge) {
        problem = shown + ": too large (nothing read from it)";
        return false;
    }
    const bool parsed = parse(text, error);
    if (parsed && error.empty()) return true;
    problem = shown + ": " + (parsed ? error + " (left out)" : error + " (nothing read from it)");
    std::string failure;
    const std::string aside = KeepAside(fs, path, text, maxBytes, &failure);
    if (!aside.empty()) problem += "; the file as it was is kept as " + ShownPath(aside.c_str());
    else problem += "; the file as it was could not be kept aside: " + failure;
    return parsed;
}

} // namespace th
