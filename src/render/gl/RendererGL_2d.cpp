// The OpenGL back end's screen drawing: the 2D state, text from the font atlases, rectangles and lines.
// Screen quads that share a texture are gathered and drawn in one call (see Flush2D).
#include <algorithm>

#include "render/gl/GlMapping.h"
#include "render/gl/RendererGL.h"

namespace th {

namespace {

// A packed ARGB colour as the bytes R, G, B, A that a colour array reads.
uint32_t ToRgbaBytes(uint32_t argb) {
    // For example 0x80FF4020 (alpha 80, red FF, green 40, blue 20) becomes 0x802040FF, which a
    // little-endian machine stores as the bytes FF 40 20 80.
    const uint32_t a = argb >> 24 & 0xFF, r = argb >> 16 & 0xFF, g = argb >> 8 & 0xFF, b = argb & 0xFF;
    return r | g << 8 | b << 16 | a << 24;
}

} // namespace

void RendererGL::Begin2D() {
    // While a block records, the whole switch is stored as one command and the setters below do
    // not run.
    if (Recording([](RendererGL& gl) { gl.Begin2D(); })) return;
    SetDepthTest(false);
    SetDepthWrite(false);
    SetBlending(true);
    SetBlendFactors(5, 6);
    SetStencilTest(false);
    TextureStageBlend modulate;
    modulate.colorOp = modulate.alphaOp = 4;
    modulate.colorArg1 = modulate.alphaArg1 = 2; // texture
    modulate.colorArg2 = modulate.alphaArg2 = 0; // diffuse
    SetTextureStage(0, modulate);
    SetTextureFilter(0, 1, 1, 0);
    // The scene leaves its anisotropy on stage 0; pixel-exact screen pictures need none, and on a software
    // rasteriser every one of them would go through the costly anisotropic path.
    SetMaxAnisotropy(0, 1);
    SetVertexShader(nullptr);
    SetPixelShader(nullptr);
    m_in2D = true;
}

void RendererGL::End2D() {
    // Outside a recording this call flushes first, so quads still queued are drawn with the 2D
    // state before the setters below replace it. Those write fixed values, not the ones held
    // before Begin2D; the filter and anisotropy of stage 0 stay as Begin2D left them.
    if (Recording([](RendererGL& gl) { gl.End2D(); })) return;
    SetDepthTest(true);
    SetDepthWrite(true);
    SetBlending(false);
    SetBlendFactors(2, 1);
    TextureStageBlend stage;
    stage.colorOp = 4;
    stage.colorArg1 = 2; // texture
    stage.colorArg2 = 1; // current
    stage.alphaOp = 2;
    stage.alphaArg1 = 0; // diffuse
    stage.alphaArg2 = 1;
    SetTextureStage(0, stage);
    m_in2D = false;
}

// Must be paired with EndScreenSpace and must not nest: the matrices go on OpenGL's stacks, but
// there is just one saved viewport and one saved lighting switch.
void RendererGL::BeginScreenSpace() {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Back-buffer pixels with the top-left origin and pixel centres on whole numbers, as the interface
    // has them; a texture target keeps its rows top-down.
    const double w = m_targetWidth, h = m_targetHeight;
    // With h = 480, y = 0 lands at window height 479.5 in the unflipped case, the centre of
    // OpenGL's top row, and at 0.5 in the flipped one, the centre of row 0.
    if (m_targetFlipped) glOrtho(-0.5, w - 0.5, -0.5, h - 0.5, -1, 1);
    else glOrtho(-0.5, w - 0.5, h - 0.5, -0.5, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // The direct glViewport calls below leave m_viewport alone, so it still describes the caller's
    // viewport.
    std::copy(m_viewport, m_viewport + 4, m_savedViewport);
    if (m_targetFlipped) glViewport(0, 0, m_targetWidth, m_targetHeight);
    else glViewport(0, 0, m_drawableWidth, m_drawableHeight);
    m_savedLighting = m_lighting;
    glDisable(GL_LIGHTING);
}

void RendererGL::UseFixedFunction() {
    // m_currentProgram mirrors the context's program, which saves the call when none is in use.
    if (m_currentProgram) glUseProgram(0);
    m_currentProgram = 0;
}

void RendererGL::EndScreenSpace() {
    if (m_savedLighting) glEnable(GL_LIGHTING);
    glViewport(m_savedViewport[0], m_savedViewport[1], m_savedViewport[2], m_savedViewport[3]);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// Replaces the stage 0 binding for good; the caller's texture is not put back afterwards. The
// sampler is applied again because OpenGL 2.1 keeps filters and wrapping in the texture object.
void RendererGL::BindStage0(GpuTexture* texture) {
    m_bound[0] = texture;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture ? texture->id : 0);
    (texture && !m_stageDisabled[0]) ? glEnable(GL_TEXTURE_2D) : glDisable(GL_TEXTURE_2D);
    ApplySampler(0);
}

void RendererGL::Queue2D(const float* positions, const float* uvs, int vertexCount, uint32_t color, GpuTexture* texture,
                         bool textured) {
    if (m_recording || !m_context) return;
    // A batch has one texture and either has coordinates for its vertices or has none, so a change
    // of either draws the old batch first. Colours are stored per vertex and do not split it.
    if (!m_batchPositions.empty() && (texture != m_batchTexture || textured != m_batchTextured)) Flush2D();
    m_batchTexture = texture;
    m_batchTextured = textured;
    m_batchPositions.insert(m_batchPositions.end(), positions, positions + vertexCount * 2);
    if (textured) m_batchUvs.insert(m_batchUvs.end(), uvs, uvs + vertexCount * 2);
    m_batchColors.insert(m_batchColors.end(), static_cast<size_t>(vertexCount), ToRgbaBytes(color));
}

void RendererGL::Flush2D() {
    // The vectors are cleared only at the end, so the flag keeps a nested call from drawing the
    // same batch again.
    if (m_batchPositions.empty() || m_flushing) return;
    m_flushing = true;
    BeginScreenSpace();
    UseFixedFunction();
    // With no buffer bound, the pointers below are read as memory addresses instead of offsets
    // into a buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    BindStage0(m_batchTextured ? m_batchTexture : nullptr);
    // Without this, PrepareDraw could take its shortcut and draw a mesh from the batch's vectors.
    ForgetArrays();
    glVertexPointer(2, GL_FLOAT, 0, m_batchPositions.data());
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, m_batchColors.data());
    unsigned arrays = kArrayVertex | kArrayColor;
    if (m_batchTextured) {
        glClientActiveTexture(GL_TEXTURE0);
        glTexCoordPointer(2, GL_FLOAT, 0, m_batchUvs.data());
        arrays |= kArrayTexCoord;
    }
    EnableArrays(arrays);
    // Two floats make a vertex: two rectangles hold 24 floats, so 12 vertices are drawn.
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(m_batchPositions.size() / 2));
    EndScreenSpace();
    ++m_drawCalls;
    m_batchPositions.clear();
    m_batchUvs.clear();
    m_batchColors.clear();
    m_flushing = false;
}

// Two triangles over a pixel rectangle: (left-bottom, right-bottom, left-top), (right-top, left-top,
// right-bottom), texture (0, 0) at the top left.
static void QuadVertices(float left, float top, float right, float bottom, float u0, float v0, float u1, float v1,
                         float positions[12], float uvs[12]) {
    // Both triangles run counter-clockwise on screen, so culling treats them alike.
    const float p[12] = {left, bottom, right, bottom, left, top, right, top, left, top, right, bottom};
    const float t[12] = {u0, v1, u1, v1, u0, v0, u1, v0, u0, v0, u1, v1};
    for (int i = 0; i < 12; ++i) {
        positions[i] = p[i];
        uvs[i] = t[i];
    }
}

void RendererGL::DrawRect(const ScreenRect& r, const Color& color) {
    float positions[12], uvs[12];
    // With scaleX 2 and halfX 0.5, x0 = 10 gives 19.5, which BeginScreenSpace's projection puts
    // exactly on the edge between pixels 19 and 20.
    QuadVertices(r.x0 * m_scale.scaleX - m_scale.halfX, r.y0 * m_scale.scaleY - m_scale.halfY,
                 r.x1 * m_scale.scaleX - m_scale.halfX, r.y1 * m_scale.scaleY - m_scale.halfY, 0, 0, 1, 1, positions, uvs);
    Queue2D(positions, uvs, 6, PackColor(color), nullptr, false);
}

void RendererGL::DrawTexturedRect(const ScreenRect& r, TextureHandle texture, const Color& color) {
    float positions[12], uvs[12];
    QuadVertices(r.x0 * m_scale.scaleX - m_scale.halfX, r.y0 * m_scale.scaleY - m_scale.halfY,
                 r.x1 * m_scale.scaleX - m_scale.halfX, r.y1 * m_scale.scaleY - m_scale.halfY, 0, 0, 1, 1, positions, uvs);
    // The batch keeps only the pointer, so the texture must live until the flush. A null one draws
    // in plain colour, since BindStage0 then turns texturing off.
    Queue2D(positions, uvs, 6, PackColor(color), texture, true);
}

void RendererGL::DrawText(float x, float y, const char* text, const Color& color, int font) {
    if (!text || font < 0 || font >= kFontCount || !m_fontTextures[font]) return;
    const uint32_t packed = PackColor(color);
    GpuTexture* atlas = m_fontTextures[font];
    // Glyphs of a string share the atlas, so they join one batch; their corners are used as laid
    // out, without scaling here.
    LayoutText(x, y, text, font, [&](const GlyphQuad& q) {
        float positions[12], uvs[12];
        QuadVertices(q.x0, q.y0, q.x1, q.y1, q.uv.left, q.uv.top, q.uv.right, q.uv.bottom, positions, uvs);
        Queue2D(positions, uvs, 6, packed, atlas, true);
    });
}

void RendererGL::DrawLines(const float* points, int components, const Color& color, bool screen) {
    if (!m_context) return;
    // Lines are drawn at once, so earlier quads must go first to stay beneath them, and before
    // BeginScreenSpace, which cannot nest.
    Flush2D();
    if (screen) BeginScreenSpace();
    UseFixedFunction();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisable(GL_LIGHTING);
    BindStage0(nullptr);
    const uint32_t c = PackColor(color);
    glColor4ub(c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF, c >> 24 & 0xFF);
    ForgetArrays();
    // The points are read during glDrawArrays, so the caller's local array lives long enough.
    glVertexPointer(components, GL_FLOAT, 0, points);
    EnableArrays(kArrayVertex);
    glDrawArrays(GL_LINES, 0, 2);
    if (screen) EndScreenSpace();
    glEnable(GL_LIGHTING); // lines leave lighting on, whatever it was
    // Kept in step with OpenGL, or the next BeginScreenSpace would save a stale switch.
    m_lighting = true;
    ++m_drawCalls;
}

void RendererGL::DrawLine2D(const Vector2& from, const Vector2& to, const Color& color) {
    // No half pixel is taken off here, unlike in rectangles: whole results fall on pixel centres.
    const float points[4] = {from.x * m_scale.scaleX, from.y * m_scale.scaleY, to.x * m_scale.scaleX, to.y * m_scale.scaleY};
    DrawLines(points, 2, color, true);
}

void RendererGL::DrawLine3D(const Vector3& from, const Vector3& to, const Color& color) {
    const float points[6] = {from.x, from.y, from.z, to.x, to.y, to.z};
    DrawLines(points, 3, color, false);
}

bool RendererGL::UploadFont(int font, const FontAtlas& atlas) {
    if (!m_context || font < 0 || font >= kFontCount) return false;
    Flush2D();
    auto* texture = new GpuTexture;
    texture->width = texture->height = atlas.size;
    texture->format = 5;
    glActiveTexture(GL_TEXTURE0);
    glGenTextures(1, &texture->id);
    glBindTexture(GL_TEXTURE_2D, texture->id);
    // An error left by an earlier call would otherwise count as a failure of this upload.
    ClearGlErrors();
    // Texels are 16-bit ARGB from the top bits down: 0xF80C is alpha F, red 8, green 0, blue C.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA4, atlas.size, atlas.size, 0, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV,
                 atlas.texels.data());
    // The default minifying filter needs mipmaps, and only level 0 exists.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    const bool ok = glGetError() == GL_NO_ERROR;
    // Puts back the binding m_bound[0] records, which the upload went around.
    glBindTexture(GL_TEXTURE_2D, m_bound[0] ? m_bound[0]->id : 0);
    if (!ok) {
        glDeleteTextures(1, &texture->id);
        delete texture;
        return false;
    }
    // The old atlas goes only after the new one has succeeded, so a failed upload leaves the font
    // usable.
    if (m_fontTextures[font]) ReleaseTexture(m_fontTextures[font]);
    m_fontTextures[font] = texture;
    return true;
}

void RendererGL::ReleaseFonts() {
    // Taken by reference so that the slots themselves become null; DrawText then returns early
    // until UploadFont fills them again.
    for (GpuTexture*& texture : m_fontTextures) {
        ReleaseTexture(texture);
        texture = nullptr;
    }
    for (FontAtlas& f : m_fonts)
        f = FontAtlas{};
}

} // namespace th
