// The editor's entity descriptor files: three lines naming a kind, a size and the model that draws it.
// The reader trusts nothing: it stops at the end of the bytes and refuses lines that do not fit.
#pragma once

#include <string>
#include <string_view>

namespace th {

struct EntityDescriptor {
    int kind = 0; // 0 none ... 8 assembly; an unknown keyword is kind 0
    int size = 0; // 0 small (one cell), 1 big (two by two cells)
    std::string modelPath;
};

enum class DescriptorResult { Ok, WrongSize, Malformed };

// Lines end with "\r\n" or "\n" and hold at most 255 characters. WrongSize when the second line is neither
// "small" nor "big"; Malformed when a line is missing or too long.
DescriptorResult ParseEntityDescriptor(std::string_view text, EntityDescriptor& out);

} // namespace th
