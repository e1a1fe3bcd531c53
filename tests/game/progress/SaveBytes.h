// Save file bytes as the game writes them, for tests that start from a given save file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace th {

struct SavedRecord {
    std::string name;
    int32_t time = 0, cars = 0;
};

// A save file as the game writes it: progress, the record count, then each record's name and numbers.
inline std::string SaveBytes(int32_t progress, const std::vector<SavedRecord>& records) {
    std::string out;
    auto i32 = [&](int32_t v) {
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xff);
    };
    i32(progress);
    i32(static_cast<int32_t>(records.size()));
    for (const SavedRecord& r : records) {
        i32(static_cast<int32_t>(r.name.size()));
        out += r.name;
        i32(r.time);
        i32(r.cars);
    }
    return out;
}

} // namespace th
