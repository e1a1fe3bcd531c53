// Line reading for the text asset formats (see TextLines.h).
#include "render/resources/TextLines.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "core/IEngine.h"
#include "fs/IFileSystem.h"

namespace th {

bool TextLines::Next(std::string& line) {
    if (m_file.IsEOF()) return false;
    // One byte more than ReadLine is given, so the terminator written at index m_lineSize stays
    // inside the buffer.
    std::vector<char> buffer(static_cast<size_t>(m_lineSize) + 1, '\0');
    m_file.ReadLine(buffer.data(), m_lineSize);
    buffer[static_cast<size_t>(m_lineSize)] = '\0';
    line = buffer.data();
    // Strips either line ending: "abc\r\n" becomes "abc". A blank line becomes an empty string and
    // still counts as read.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    ++m_line;
    return true;
}

bool TextLines::Expect(std::string& line, const char* what) {
    if (Next(line)) return true;
    // Next does not count a failed read, so this step makes the warning name the missing line: 13
    // after 12 lines read.
    ++m_line;
    return Fail(std::string("the file ends where ") + what + " should be");
}

// The result is false in every case, so a caller can report and fail in one return statement.
bool TextLines::Fail(const std::string& what) const {
    if (g_engine) g_engine->Warning("%s:%d: %s\n", m_fileName.c_str(), m_line, what.c_str());
    return false;
}

bool TextLines::ReadCount(int& count, int minimum, int maximum, const char* what) {
    std::string line;
    // The order matters: count is compared only once ParseInts has stored it. A number out of
    // range stays in count.
    if (!Expect(line, what) || !ParseInts(line, &count, 1) || count < minimum || count > maximum)
        return Fail(std::string(what) + " must be " + std::to_string(minimum) + " to " + std::to_string(maximum));
    return true;
}

bool TextLines::ReadVector(Vector3& v, const char* what) {
    std::string line;
    float f[3];
    if (!Expect(line, what) || !ParseFloats(line, f, 3)) return Fail(std::string(what) + " is three finite numbers");
    v = {f[0], f[1], f[2]};
    return true;
}

// Splits at the first space only: "a b c" gives "a" and "b c". Without a space the whole line is
// the keyword.
void SplitKeyword(const std::string& line, std::string& keyword, std::string& rest) {
    const size_t blank = line.find(' ');
    keyword = line.substr(0, blank);
    rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

// Text after the last wanted number is ignored: "3 4 x" with a count of 2 gives 3 and 4.
bool ParseInts(const std::string& text, int* out, int count) {
    const char* p = text.c_str();
    std::vector<int> values;
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        // strtol sets errno on overflow but never clears it, so an old error would reject a good
        // number.
        errno = 0;
        const long v = std::strtol(p, &end, 10);
        if (end == p || errno != 0 || v < INT_MIN || v > INT_MAX) return false;
        values.push_back(static_cast<int>(v));
        p = end;
    }
    // Stored only after every number has parsed, so a failure leaves out untouched.
    for (int i = 0; i < count; ++i)
        out[i] = values[static_cast<size_t>(i)];
    return true;
}

bool ParseFloats(const std::string& text, float* out, int count) {
    const char* p = text.c_str();
    std::vector<float> values;
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        const float v = std::strtof(p, &end);
        // Overflow yields infinity, and strtof also accepts "inf" and "nan"; this test rejects
        // them all.
        if (end == p || !std::isfinite(v)) return false;
        values.push_back(v);
        p = end;
    }
    for (int i = 0; i < count; ++i)
        out[i] = values[static_cast<size_t>(i)];
    return true;
}

// "12abc" gives 12, text without a leading number gives 0, and values beyond int are clamped.
int LeadingInt(const std::string& text) {
    const long v = std::strtol(text.c_str(), nullptr, 10);
    return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

float LeadingFloat(const std::string& text) {
    const float v = std::strtof(text.c_str(), nullptr);
    return std::isfinite(v) ? v : 0.0f;
}

} // namespace th
