// The game's small text files (best runs, par times, keys, the frame rate): lines, words and whole numbers,
// read the same way by every reader, which keeps its own keys and its own messages.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace th {

// Calls `take(line, number)` for each line of `text`, numbered from 1, without its line end ("\n" or
// "\r\n"); a last line without an end counts too. Stops at the first `take` that returns false and returns
// false; true when every line was taken.
template <class Take>
bool ForEachLine(std::string_view text, Take&& take) {
    int number = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!take(line, ++number)) return false;
    }
    return true;
}

// "line N: reason", the message every reader gives for a line it refuses.
std::string LineError(int number, const char* reason);

// The lines a reader that skips bad lines left out, for its message: "line 3: bad marks; line 9: bad
// mission name" (the first three, then "and N more lines").
struct SkippedLines {
    int count = 0;
    std::string named; // the first lines' messages

    void Add(int number, const char* reason);
    std::string Text() const;
};

// The next word of `line` from `at` (words are separated by spaces), moving `at` past it; empty at the end.
std::string_view NextWord(std::string_view line, size_t& at);

// A whole decimal number in [lo, hi]: an optional "-" and at most 18 digits, nothing else in the word.
bool ParseWholeNumber(std::string_view word, long long lo, long long hi, long long& value);
template <class Int>
bool ParseWholeNumber(std::string_view word, long long lo, long long hi, Int& value) {
    long long v = 0;
    if (!ParseWholeNumber(word, lo, hi, v)) return false;
    value = static_cast<Int>(v);
    return true;
}

} // namespace th
