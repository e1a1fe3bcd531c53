// The game's sounds, synthesized: the machines' short effects, the interface click, the clock's tick, the win
// and lose sounds, and the two music loops.
// 16-bit PCM mono WAVE files at 44,100 Hz; deterministic (the noise comes from a fixed-seed generator).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace th::assetgen {

inline constexpr int kSoundRate = 44100;

// (file name in the Sound folder, WAVE bytes), in a fixed order: Engine, Body, Color, Assembly, End,
// Click, BGM (the factory's music loop, 64 seconds, seamless), Tick (the last ten seconds), Win, Lose and Menu
// (the menus' music loop, 32 seconds, seamless).
std::vector<std::pair<std::string, std::string>> SoundFiles();

// A RIFF WAVE file of 16-bit mono samples at kSoundRate.
std::string EncodeWav(const std::vector<int16_t>& samples);
// Floating samples (-1..1) to 16-bit ones, scaled so the loudest sample reaches `peak`.
std::vector<int16_t> Normalise(const std::vector<float>& samples, float peak);

} // namespace th::assetgen
