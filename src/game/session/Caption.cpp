// The fading caption (see Caption.h).
#include "game/session/Caption.h"

#include <algorithm>

#include "render/Renderer.h"

namespace th {

namespace {
constexpr Color kPanel{0.118f, 0.145f, 0.188f, 0.9f};  // the panels' dark slate, #1E2530 at 90 %
constexpr Color kBorder{0.235f, 0.275f, 0.337f, 1.0f}; // their border, #3C4656
constexpr float kPadX = 10, kPadY = 5, kMargin = 8;

Color Faded(Color c, float strength) {
    c.a *= strength;
    return c;
}
} // namespace

void Caption::Show(std::string_view text, float timeMs, float lifeMs, const Color& colour) {
    m_text.assign(text);
    m_colour = colour;
    m_startMs = timeMs;
    m_lifeMs = lifeMs;
}

bool Caption::Live(float timeMs) const { return !m_text.empty() && timeMs >= m_startMs && timeMs < m_startMs + m_lifeMs; }

float Caption::Strength(float timeMs) const {
    if (!Live(timeMs)) return 0;
    const float left = m_startMs + m_lifeMs - timeMs, fade = m_lifeMs / 3;
    return fade > 0 ? std::min(1.0f, left / fade) : 1.0f;
}

void Caption::Draw(Renderer& r, float x, float y, float screenWidth, float screenHeight, float timeMs) const {
    const float strength = Strength(timeMs);
    if (strength <= 0) return;
    float w = 0, h = 0;
    r.MeasureText(m_text.c_str(), -1, w, h, kFont);
    const float halfW = w / 2 + kPadX, halfH = h / 2 + kPadY;
    // Kept whole on the screen: a turn point near an edge still shows all of its caption.
    x = std::clamp(x, halfW + kMargin, std::max(halfW + kMargin, screenWidth - halfW - kMargin));
    y = std::clamp(y, halfH + kMargin, std::max(halfH + kMargin, screenHeight - halfH - kMargin));
    r.DrawRect({x - halfW - 1, y - halfH - 1, x + halfW + 1, y + halfH + 1}, Faded(kBorder, strength));
    r.DrawRect({x - halfW, y - halfH, x + halfW, y + halfH}, Faded(kPanel, strength));
    r.DrawText(x - w / 2, y - h / 2, m_text.c_str(), Faded(m_colour, strength), kFont);
}

} // namespace th
