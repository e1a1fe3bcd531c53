// A run of a mission as the player played it: the random seed the factory started from and every click on a
// turn point with the game time it took effect at. Played back on the same map it repeats the run exactly.
// The best run of each mission is kept in ".\Replay\NAME.rpl" (survival: "NAME.survival.rpl"), a text file
// of its own that ends with a checksum; the reader trusts nothing in it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/progress/MissionName.h"

namespace th {

inline constexpr const char* kReplayFolder = ".\\Replay";
inline constexpr size_t kMaxReplayBytes = 4u << 20;
inline constexpr size_t kMaxReplayClicks = 100000;
inline constexpr int kMaxReplayTimeMs = 24 * 3600 * 1000;

struct ReplayClick {
    int timeMs = 0;     // the game time of the simulation step the click takes effect in
    float x = 0, z = 0; // the turn point's cell centre
    bool operator==(const ReplayClick&) const = default;
};

struct Replay {
    std::string mission;             // the mission's name (the map file's name without ".fct")
    uint32_t mapHash = 0;            // the CRC-32 of the map file's bytes: a run plays back only on the map it was made on
    int mode = 1;                    // GameModeNormal or GameModeSurvival
    uint32_t seed = 0;               // the factory's random seed at the start
    int seconds = 0;                 // the clock when the run ended (normal: the winning time)
    int cars = 0;                    // red cars built
    int hints = 0;                   // hints the player asked for
    bool autoplay = false;           // the strategy played ("autoplay") for some of the run
    std::vector<ReplayClick> clicks; // in time order
    bool operator==(const Replay&) const = default;
};

// ".\Replay\NAME.rpl" or ".\Replay\NAME.survival.rpl".
std::string ReplayPath(const std::string& mission, int mode);

// The file's text: a header line with the format version, one line a field, one line a click, and a last
// line with the CRC-32 of everything before it.
std::string FormatReplay(const Replay& replay);

// False with a one-line reason ("line 7: time goes backwards", "damaged: checksum", ...) for anything but a
// well-formed file of this version: too large, cut short, a bad number, a click off the grid or out of order.
bool ParseReplay(std::string_view text, Replay& replay, std::string& error);

} // namespace th
