// Copies of the player's files that did not read, kept beside them before anything replaces them: the save
// file, the marks files. "<file>.damaged", or ".damaged.2" and on when that name is taken by another copy.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace th {

class IFileSystem;

// Keeps `bytes` (the file at `path` as it was read) as "<path>.damaged" or the first free ".damaged.N"; a
// copy with the same bytes kept earlier is not made again. The path of the copy, or empty when none could
// be kept (then `failure`, when given, says why). Copies larger than `maxBytes` are not compared.
std::string KeepAside(IFileSystem& fs, const char* path, const std::string& bytes, size_t maxBytes,
                      std::string* failure = nullptr);

// Reads a player's text file whose reader leaves the lines it cannot read out: `parse(text, error)` is false
// when it refuses the file whole, else `error` names the lines left out (empty: none). When anything was
// left out the file as it was is kept aside (the next write would lose it) and `problem` says so in a
// sentence for the player: "Marks.txt: line 3: bad marks (left out); the file as it was is kept as
// Marks.txt.damaged". A missing file is nobody's problem. False when the file was refused whole.
bool LoadLenientFile(IFileSystem& fs, const char* path, size_t maxBytes, std::string& problem,
                     const std::function<bool(const std::string& text, std::string& error)>& parse);

} // namespace th
