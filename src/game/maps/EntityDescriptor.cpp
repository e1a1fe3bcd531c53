// The entity descriptor reader (see EntityDescriptor.h).
#include "game/maps/EntityDescriptor.h"

namespace th {
namespace {

constexpr size_t kMaxLine = 255;

// The next line without its end; false when the text is used up or the line is too long.
bool NextLine(std::string_view& text, std::string_view& line) {
    if (text.empty()) return false;
    const size_t end = text.find('\n');
    line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line.size() <= kMaxLine;
}

} // namespace

DescriptorResult ParseEntityDescriptor(std::string_view text, EntityDescriptor& out) {
    static constexpr std::string_view kKinds[] = {"none",   "path",  "turnpoint", "start",   "end",
                                                  "engine", "color", "body",      "assembly"};
    out = EntityDescriptor{};
    std::string_view kind, size, model;
    if (!NextLine(text, kind)) return DescriptorResult::Malformed;
    for (int i = 0; i < 9; ++i)
        if (kind == kKinds[i]) out.kind = i;
    if (!NextLine(text, size)) return DescriptorResult::Malformed;
    if (size == "small") out.size = 0;
    else if (size == "big") out.size = 1;
    else return DescriptorResult::WrongSize;
    if (!NextLine(text, model) || model.empty()) return DescriptorResult::Malformed;
    out.modelPath = std::string(model);
    return DescriptorResult::Ok;
}

} // namespace th
