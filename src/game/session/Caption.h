// A short line of text over the factory that fades by itself without stopping anything: the hint's answer, a
// click that came too late. Drawn in the interface's panel colours, centred on a point of the virtual screen.
#pragma once

#include <string>
#include <string_view>

#include "core/math/MathTypes.h"

namespace th {

class Renderer;

class Caption {
public:
    static constexpr float kLifeMs = 3000;
    static constexpr int kFont = 1; // the large size: read at a glance at 1024 x 768 and 800 x 600

    // Shows `text` from `timeMs` (the engine's time) for `lifeMs`; the last third of it fades out.
    void Show(std::string_view text, float timeMs, float lifeMs = kLifeMs, const Color& colour = kLight);
    void Hide() { m_text.clear(); }
    bool Live(float timeMs) const;
    const std::string& Text() const { return m_text; }
    // How strongly it shows at `timeMs`: 1, then down to 0 over the last third of its life.
    float Strength(float timeMs) const;
    // Between Begin2D and End2D: a panel round the text, centred on (x, y) in virtual units and kept inside a
    // screen `screenWidth` x `screenHeight` units.
    void Draw(Renderer& renderer, float x, float y, float screenWidth, float screenHeight, float timeMs) const;

    static constexpr Color kLight{0.95f, 0.96f, 0.97f, 1};

private:
    std::string m_text;
    Color m_colour = kLight;
    float m_startMs = 0, m_lifeMs = 0;
};

} // namespace th
