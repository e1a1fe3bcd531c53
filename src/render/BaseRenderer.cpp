// Shared renderer operations (see BaseRenderer.h).
#include "render/BaseRenderer.h"

#include <algorithm>
#include <cstring>

#include "core/IEngine.h"

namespace th {

// Serves the size queries from the stored back-buffer size and screen scale, and turns a face name
// into one atlas per font slot, which the text measuring then reads. The glyph heights come from
// m_height, so the resolution has to be known before CreateFont runs. SetResolution changes the
// pixel size alone; m_scale follows when UpdateScreenScale is called.
void BaseRenderer::GetResolution(int& width, int& height) {
    width = m_width;
    height = m_height;
}

void BaseRenderer::GetVirtualSize(float& width, float& height) {
    width = m_scale.virtualWidth;
    height = m_scale.virtualHeight;
}

void BaseRenderer::SetResolution(int index) {
    m_settings.resolution = index;
    ResolutionSize(index, m_width, m_height);
}

void BaseRenderer::RestartDevice() {
    OnDeviceLost();
    ResetDevice();
}

bool BaseRenderer::CreateFont(const char* faceName, bool bold, bool italic) {
    static constexpr int kFontUnits[kFontCount] = {12, 16, 36, 21};
    ReleaseFonts();
    for (int i = 0; i < kFontCount; ++i) {
        const int pixels = m_height * kFontUnits[i] / 480;
        std::string error;
        FontAtlas atlas;
        if (!BuildFontAtlas(faceName, bold, italic, pixels, atlas, error)) {
            if (g_engine) g_engine->Warning("Font \"%s\": %s\n", faceName ? faceName : "", error.c_str());
            ReleaseFonts();
            return false;
        }
        // The upload must come before the move below, because the texels are dropped there.
        if (!UploadFont(i, atlas)) {
            ReleaseFonts();
            return false;
        }
        m_fonts[i] = std::move(atlas);
        m_fonts[i].texels.clear(); // uploaded; only the metrics stay
        m_fonts[i].texels.shrink_to_fit();
    }
    m_faceName = faceName ? faceName : "";
    m_bold = bold;
    m_italic = italic;
    return true;
}

void BaseRenderer::GetCharWidth(int character, float& width, int font) {
    const FontAtlas* atlas = GetFontAtlas(font);
    width = atlas && m_scale.scaleX > 0 ? atlas->Width(character) / m_scale.scaleX : 0.0f;
}

void BaseRenderer::MeasureText(const char* text, int length, float& width, float& height, int font) {
    width = height = 0;
    const FontAtlas* atlas = GetFontAtlas(font);
    if (!atlas || m_scale.scaleX <= 0) return;
    float line = 0, widest = 0;
    int lines = 1;
    // A negative length means "up to the terminator"; null text skips the loop and still measures
    // one line high.
    for (int i = 0; text && (length < 0 ? text[i] != '\0' : i < length); ++i) {
        const int c = static_cast<unsigned char>(text[i]);
        if (c == '\0') break; // a length past the terminator stops at it
        if (c == '\n') {
            ++lines;
            line = 0;
            continue;
        }
        line += atlas->Width(c);
        // Kept per character, so a later, shorter line cannot reduce the width.
        widest = std::max(widest, line);
    }
    width = widest / m_scale.scaleX;
    height = static_cast<float>(lines) * atlas->LineHeight() / m_scale.scaleY;
}

void BaseRenderer::BuildProjectionMatrix(Matrix4& out, float fieldOfView, float aspect, float nearDistance) {
    BuildInfiniteProjection(out, fieldOfView, aspect, nearDistance);
}

} // namespace th
