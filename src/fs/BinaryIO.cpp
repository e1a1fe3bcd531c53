// Little-endian value helpers over IFile, independent of the host's byte order.
#include "fs/BinaryIO.h"

#include <cstring>

#include "fs/IFileSystem.h"

namespace th {

namespace {

// Moves integers through a file one byte at a time, lowest byte first, and builds the wider values
// on top: floats travel as their 32-bit pattern, vectors and matrices as runs of floats, strings
// as a 32-bit count followed by the content. No state is kept between calls but the file's own
// position, so values must be read back in the order and with the types they were written. A call
// that fails part-way does not move that position back.
template <class T>
bool WriteLittle(IFile& file, T value) {
    uint8_t bytes[sizeof(T)];
    // Widening to 64 bits first keeps every shift defined, up to 56 for the last byte of a 64-bit
    // value. The 16-bit value 0x1234 goes out as 34 12.
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
    return file.Write(bytes, sizeof(T)) == static_cast<int>(sizeof(T));
}

template <class T>
bool ReadLittle(IFile& file, T& value) {
    uint8_t bytes[sizeof(T)];
    if (file.Read(bytes, sizeof(T)) != static_cast<int>(sizeof(T))) return false;
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    value = static_cast<T>(v);
    return true;
}

// Signed 64-bit, so a position past the size gives a negative result, which refuses even a count
// of 0.
int64_t Remaining(IFile& file) { return static_cast<int64_t>(file.GetSize()) - file.Tell(); }

} // namespace

bool WriteU8(IFile& file, uint8_t value) { return WriteLittle(file, value); }
bool WriteU16(IFile& file, uint16_t value) { return WriteLittle(file, value); }
bool WriteU32(IFile& file, uint32_t value) { return WriteLittle(file, value); }
bool WriteU64(IFile& file, uint64_t value) { return WriteLittle(file, value); }
// Goes out as its unsigned bit pattern, so -1 becomes FF FF FF FF and ReadI32 turns it back.
bool WriteI32(IFile& file, int32_t value) { return WriteLittle(file, static_cast<uint32_t>(value)); }

bool WriteFloat(IFile& file, float value) {
    uint32_t bits;
    // Copies the bits without converting the number: 1.0f is 0x3F800000 and is stored as 00 00 80
    // 3F.
    std::memcpy(&bits, &value, sizeof bits);
    return WriteU32(file, bits);
}

bool WriteVector3(IFile& file, const Vector3& v) {
    return WriteFloat(file, v.x) && WriteFloat(file, v.y) && WriteFloat(file, v.z);
}

bool WriteMatrix4(IFile& file, const Matrix4& m) {
    for (float e : m.m)
        if (!WriteFloat(file, e)) return false;
    return true;
}

bool WriteString(IFile& file, std::string_view value) {
    if (!WriteU32(file, static_cast<uint32_t>(value.size()))) return false;
    return value.empty() || file.Write(value.data(), static_cast<int>(value.size())) == static_cast<int>(value.size());
}

bool WriteWideString(IFile& file, std::u16string_view value) {
    // The count is in 2-byte units, not bytes: a two-letter text writes 2 and then four bytes.
    if (!WriteU32(file, static_cast<uint32_t>(value.size()))) return false;
    for (char16_t c : value)
        if (!WriteU16(file, static_cast<uint16_t>(c))) return false;
    return true;
}

bool ReadU8(IFile& file, uint8_t& value) { return ReadLittle(file, value); }
bool ReadU16(IFile& file, uint16_t& value) { return ReadLittle(file, value); }
bool ReadU32(IFile& file, uint32_t& value) { return ReadLittle(file, value); }
bool ReadU64(IFile& file, uint64_t& value) { return ReadLittle(file, value); }

bool ReadI32(IFile& file, int32_t& value) {
    uint32_t v;
    if (!ReadU32(file, v)) return false;
    value = static_cast<int32_t>(v);
    return true;
}

bool ReadFloat(IFile& file, float& value) {
    uint32_t bits;
    if (!ReadU32(file, bits)) return false;
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool ReadVector3(IFile& file, Vector3& value) {
    // Filled locally, so a file that ends after x or y leaves the caller's vector whole.
    Vector3 v;
    if (!ReadFloat(file, v.x) || !ReadFloat(file, v.y) || !ReadFloat(file, v.z)) return false;
    value = v;
    return true;
}

bool ReadMatrix4(IFile& file, Matrix4& value) {
    Matrix4 m;
    for (float& e : m.m)
        if (!ReadFloat(file, e)) return false;
    value = m;
    return true;
}

bool ReadString(IFile& file, std::string& value) {
    int32_t count;
    // Checked before the string is allocated, so a damaged count cannot ask for more memory than
    // the file could fill. Read as signed, a stored count above 2147483647 turns negative and is
    // refused.
    if (!ReadI32(file, count) || count < 0 || count > Remaining(file)) return false;
    std::string s(static_cast<size_t>(count), '\0');
    if (count > 0 && file.Read(s.data(), count) != count) return false;
    value = std::move(s);
    return true;
}

bool ReadWideString(IFile& file, std::u16string& value) {
    int32_t count;
    // Widened before doubling, which could overflow 32 bits. With 10 bytes left, a count of 5
    // passes and 6 fails.
    if (!ReadI32(file, count) || count < 0 || static_cast<int64_t>(count) * 2 > Remaining(file)) return false;
    std::u16string s(static_cast<size_t>(count), u'\0');
    for (char16_t& c : s) {
        uint16_t unit;
        if (!ReadU16(file, unit)) return false;
        c = static_cast<char16_t>(unit);
    }
    value = std::move(s);
    return true;
}

} // namespace th
