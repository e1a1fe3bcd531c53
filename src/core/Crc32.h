// The CRC-32 of zlib and PNG (reflected, polynomial 0xEDB88320), for the checksums of the game's own files.
#pragma once

#include <cstdint>
#include <string_view>

namespace th {

uint32_t Crc32(std::string_view bytes);

} // namespace th
