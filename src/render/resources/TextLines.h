// Line reading for the text asset formats: lines of at most 256 characters through an open file (loose or
// packed), split at the first blank into keyword and rest, with the line number kept for messages and
// numbers parsed without trusting the text.
#pragma once

#include <string>
#include <vector>

#include "core/math/MathTypes.h"

namespace th {

class IFile;

class TextLines {
public:
    TextLines(IFile& file, const char* fileName, int lineSize = 256)
        : m_file(file), m_fileName(fileName ? fileName : ""), m_lineSize(lineSize) {}

    // The next line (without its line end); false at the end of the file.
    bool Next(std::string& line);
    // The next line, which must exist: false (with a message) at the end of the file.
    bool Expect(std::string& line, const char* what);
    // Logs "<file>:<line>: <what>\n" as a warning and returns false, for the caller to fail with.
    bool Fail(const std::string& what) const;
    // The next line as a whole number within minimum..maximum, or as three finite numbers; false (with
    // a message naming `what`) otherwise.
    bool ReadCount(int& count, int minimum, int maximum, const char* what);
    bool ReadVector(Vector3& v, const char* what);

private:
    IFile& m_file;
    std::string m_fileName;
    int m_lineSize;
    int m_line = 0;
};

// The keyword (up to the first blank) and the rest after it ("" when there is no blank).
void SplitKeyword(const std::string& line, std::string& keyword, std::string& rest);
// Every blank-separated word.
std::vector<std::string> Words(const std::string& text);

// Numbers from text: false unless the text holds the whole count of numbers and each is finite and within
// range; nothing else is written on failure.
bool ParseInts(const std::string& text, int* out, int count);
bool ParseFloats(const std::string& text, float* out, int count);
// atoi-like (leading number, anything after ignored, 0 without digits) with the result clamped to int.
int LeadingInt(const std::string& text);
float LeadingFloat(const std::string& text);

} // namespace th
