// The part of the renderer every back end shares: the video settings handed on at start-up, the capability
// record, the virtual screen, the projection, the font atlases with text measuring and layout, and the
// device-lost protocol's order. A back end adds the device itself.
#pragma once

#include <string>

#include "render/FontAtlas.h"
#include "render/Renderer.h"
#include "render/RendererCommon.h"

namespace th {

// One glyph of a laid-out text: its pixel rectangle (already shifted by half a unit) and atlas cell.
struct GlyphQuad {
    float x0, y0, x1, y1;
    GlyphRect uv;
};

class BaseRenderer : public Renderer {
public:
    int QueryDefaultInt() override { return 0; }
    const RendererCaps* GetCaps() override { return &m_caps; }
    bool IsFullscreen() override { return m_settings.fullscreen; }
    void GetResolution(int& width, int& height) override;
    void GetVirtualSize(float& width, float& height) override;
    VideoSettings* GetVideoSettings() override { return &m_settings; }
    void SetResolution(int index) override;
    float QueryDefaultReal() override { return 0.0f; }
    void RestartDevice() override;

    bool CreateFont(const char* faceName, bool bold, bool italic) override;
    void GetCharWidth(int character, float& width, int font) override;
    void MeasureText(const char* text, int length, float& width, float& height, int font) override;
    void BuildProjectionMatrix(Matrix4& out, float fieldOfView, float aspect, float nearDistance) override;

    // Lays a text out from pixel position (penX, penY): calls `emit` for every visible glyph, in order.
    template <class Emit>
    void LayoutText(float x, float y, const char* text, int font, Emit&& emit) const;

    const FontAtlas* GetFontAtlas(int font) const {
        return font >= 0 && font < kFontCount && m_fonts[font].size ? &m_fonts[font] : nullptr;
    }
    const ScreenScale& GetScreenScale() const { return m_scale; }

protected:
    // The back buffer's size from the resolution of the video settings handed on (an index outside the
    // table leaves it as it is).
    void TakeResolution() { ResolutionSize(m_settings.resolution, m_width, m_height); }
    // Recomputes the virtual screen and scales from the back-buffer size.
    void UpdateScreenScale() { m_scale = ComputeScreenScale(m_width, m_height); }
    // The back end keeps (or drops) its copy of a finished atlas.
    virtual bool UploadFont(int font, const FontAtlas& atlas) = 0;
    virtual void ReleaseFonts() = 0;

    RendererCaps m_caps;
    VideoSettings m_settings;
    int m_width = 0, m_height = 0; // back buffer in pixels
    ScreenScale m_scale;
    FontAtlas m_fonts[kFontCount];
    std::string m_faceName;
    bool m_bold = false, m_italic = false;
};

template <class Emit>
void BaseRenderer::LayoutText(float x, float y, const char* text, int font, Emit&& emit) const {
    const FontAtlas* atlas = GetFontAtlas(font);
    if (!text || !atlas) return;
    const float startX = x * m_scale.scaleX;
    float penX = startX, penY = y * m_scale.scaleY;
    const float lineHeight = atlas->LineHeight();
    for (const char* p = text; *p; ++p) {
        const int c = static_cast<unsigned char>(*p);
        if (c == '\n') {
            penX = startX;
            penY += lineHeight;
            continue;
        }
        const GlyphRect* g = atlas->Glyph(c);
        if (!g) continue;
        const float w = atlas->Width(c), h = atlas->Height(c);
        if (c != ' ')
            emit(GlyphQuad{penX - m_scale.halfX, penY - m_scale.halfY, penX + w - m_scale.halfX, penY + h - m_scale.halfY, *g});
        penX += w;
    }
}

} // namespace th
