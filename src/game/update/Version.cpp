// Version numbers and the version mark (see Version.h).
#include "game/update/Version.h"

#include <fstream>
#include <iterator>

#ifndef TH_VERSION
#error "TH_VERSION is set by the build from the project version"
#endif

namespace th {
namespace {

// The mark the release tools and the update check look for: a prefix, the version, a zero byte. The
// prefix is put together at run time where it is searched for, so the mark is found only where it stands.
__attribute__((used)) const char kVersionMark[] = "\x7fTH-VERSION:" TH_VERSION;
constexpr size_t kMaxVersionText = 64;

} // namespace

bool ParseVersion(std::string_view text, std::array<unsigned, 4>& parts) {
    parts = {0, 0, 0, 0};
    size_t count = 0;
    size_t at = 0;
    while (at <= text.size()) {
        const size_t dot = text.find('.', at);
        const std::string_view piece = text.substr(at, dot == std::string_view::npos ? std::string_view::npos : dot - at);
        if (!piece.empty()) {
            if (count == 4 || piece.size() > 9 || piece.find_first_not_of("0123456789") != std::string_view::npos) return false;
            parts[count++] = static_cast<unsigned>(std::stoul(std::string(piece)));
        }
        if (dot == std::string_view::npos) break;
        at = dot + 1;
    }
    return count > 0;
}

bool IsNewerVersion(std::string_view server, std::string_view local) {
    std::array<unsigned, 4> s{}, l{};
    if (!ParseVersion(server, s) || !ParseVersion(local, l)) return false;
    return s > l;
}

const char* ProgramVersion() { return kVersionMark + 12; }

std::string FindVersionMark(std::string_view bytes) {
    const std::string prefix = std::string("\x7f") + "TH-VERSION" + ":";
    const size_t at = bytes.find(prefix);
    if (at == std::string_view::npos) return {};
    const std::string_view rest = bytes.substr(at + prefix.size(), kMaxVersionText);
    const size_t end = rest.find('\0');
    if (end == std::string_view::npos) return {};
    std::string version(rest.substr(0, end));
    std::array<unsigned, 4> parts{};
    return ParseVersion(version, parts) ? version : std::string();
}

std::string ReadExecutableVersion(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    return FindVersionMark(bytes);
}

} // namespace th
