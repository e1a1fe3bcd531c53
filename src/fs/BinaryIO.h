// Little-endian binary values of the game's own files (maps, saves) over IFile: 1/2/4/8-byte integers,
// floats, Vector3, Matrix4, counted strings and wide strings. Readers trust nothing: each one returns
// false, leaving its output as it was, when the file ends before the value does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/math/MathTypes.h"

namespace th {

class IFile;

bool WriteU8(IFile& file, uint8_t value);
bool WriteU16(IFile& file, uint16_t value);
bool WriteU32(IFile& file, uint32_t value);
bool WriteU64(IFile& file, uint64_t value);
bool WriteI32(IFile& file, int32_t value);
bool WriteFloat(IFile& file, float value);
bool WriteVector3(IFile& file, const Vector3& value);
bool WriteMatrix4(IFile& file, const Matrix4& value);
// A 32-bit byte count followed by the bytes, no terminator.
bool WriteString(IFile& file, std::string_view value);
// A 32-bit count followed by that many 2-byte units.
bool WriteWideString(IFile& file, std::u16string_view value);

bool ReadU8(IFile& file, uint8_t& value);
bool ReadU16(IFile& file, uint16_t& value);
bool ReadU32(IFile& file, uint32_t& value);
bool ReadU64(IFile& file, uint64_t& value);
bool ReadI32(IFile& file, int32_t& value);
bool ReadFloat(IFile& file, float& value);
bool ReadVector3(IFile& file, Vector3& value);
bool ReadMatrix4(IFile& file, Matrix4& value);
// False when the count is negative or larger than what is left of the file.
bool ReadString(IFile& file, std::string& value);
bool ReadWideString(IFile& file, std::u16string& value);

} // namespace th
