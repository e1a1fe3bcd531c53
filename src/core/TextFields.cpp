// The small text files' lines, words and numbers (see TextFields.h).
#include "core/TextFields.h"

namespace th {

std::string LineError(int number, const char* reason) { return "line " + std::to_string(number) + ": " + reason; }

namespace {
constexpr int kNamedLines = 3;
} // namespace

// The count goes up before it is tested, so the first message gets no separator and lines past the
// third are still counted.
void SkippedLines::Add(int number, const char* reason) {
    if (++count <= kNamedLines) named += (count > 1 ? "; " : "") + LineError(number, reason);
}

std::string SkippedLines::Text() const {
    if (count <= kNamedLines) return named;
    // Five skipped lines give the three messages, then "and 2 more lines".
    const int more = count - kNamedLines;
    return named + " and " + std::to_string(more) + (more == 1 ? " more line" : " more lines");
}

std::string_view NextWord(std::string_view line, size_t& at) {
    while (at < line.size() && line[at] == ' ')
        ++at;
    const size_t start = at;
    while (at < line.size() && line[at] != ' ')
        ++at;
    return line.substr(start, at - start);
}

bool ParseWholeNumber(std::string_view word, long long lo, long long hi, long long& value) {
    const bool negative = !word.empty() && word.front() == '-';
    if (negative) word.remove_prefix(1);
    // The sign is already off, so a lone "-" is refused here and the 18 counts digits alone.
    if (word.empty() || word.size() > 18) return false;
    long long v = 0;
    for (const char c : word) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0'); // 18 digits cannot overflow
    }
    if (negative) v = -v;
    // The result is written only after this check, so a refused word leaves the caller's value as
    // it was.
    if (v < lo || v > hi) return false;
    value = v;
    return true;
}

} // namespace th
