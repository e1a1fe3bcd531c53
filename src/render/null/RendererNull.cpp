// The recording back end (see RendererNull.h).
#include "render/null/RendererNull.h"

#include <algorithm>
#include <cstring>

#include "core/IEngine.h"

namespace th {

namespace {

// Writes a C string after a space, unquoted, so spaces inside it look like argument breaks. A null
// pointer becomes "(null)" because streaming a null char pointer is undefined.
void Put(std::ostringstream& out, const char* text) { out << ' ' << (text ? text : "(null)"); }
void Put(std::ostringstream& out, bool v) { out << ' ' << (v ? 1 : 0); }
void Put(std::ostringstream& out, int v) { out << ' ' << v; }
// Uses the stream's default format of six significant digits, so 1.0f is written as "1", just like
// the int 1, and 0.1f as "0.1".
void Put(std::ostringstream& out, float v) { out << ' ' << v; }
// Writes only whether a pointer is set, never its address, so the same calls give the same text on
// each run. Two different handles therefore look alike in the record.
void Put(std::ostringstream& out, const void* p) { out << ' ' << (p ? "h" : "null"); }
// The switch back to decimal matters because the stream keeps its base: DrawText puts a font index
// and a glyph count after the colour, and a count of 16 would otherwise read "10".
void Put(std::ostringstream& out, const Color& c) { out << ' ' << std::hex << PackColor(c) << std::dec; }
void Put(std::ostringstream& out, const ScreenRect& r) { out << ' ' << r.x0 << ',' << r.y0 << ',' << r.x1 << ',' << r.y1; }

} // namespace

// Builds one line per call, the operation name followed by its arguments in order, each with the
// leading space that Put adds. SetCullMode(2) gives "SetCullMode 2", and a call without arguments
// leaves the bare name, which CountCalls relies on.
template <class... Args>
void RendererNull::Record(const char* operation, const Args&... args) {
    std::ostringstream out;
    out << operation;
    (Put(out, args), ...);
    m_calls.push_back(out.str());
}

// Counts recorded lines that begin with the given text and then end or go on with a space.
// "SetLight" thus matches "SetLight 0 ..." but not "SetLighting 1". Arguments may be part of the
// text: "SetLighting 1" counts only the calls that switched lighting on.
int RendererNull::CountCalls(const std::string& operation) const {
    int n = 0;
    for (const std::string& c : m_calls)
        if (c.compare(0, operation.size(), operation) == 0 && (c.size() == operation.size() || c[operation.size()] == ' ')) ++n;
    return n;
}

// Finds the stored bytes of a vertex or index buffer, as both kinds share m_bufferData, and
// returns a pointer straight into them. The pointer must not be used after the buffer is released.
// An unknown handle, a negative offset or size, or a range that doesn't fit gives null.
void* RendererNull::LockBytes(const void* buffer, int offset, int size) {
    auto it = m_bufferData.find(const_cast<void*>(buffer));
    if (it == m_bufferData.end() || offset < 0 || size < 0) return nullptr;
    const size_t total = it->second.size();
    // Size 0 means from the offset to the end: with 64 bytes and offset 16 it becomes 48. The min
    // stops the unsigned subtraction from wrapping when the offset lies past the end; offset 80
    // gives 0, which the next check refuses.
    const size_t wanted = size == 0 ? total - std::min(total, static_cast<size_t>(offset)) : static_cast<size_t>(size);
    // A lock past the end would hand out memory the buffer does not have.
    if (static_cast<size_t>(offset) + wanted > total || wanted == 0) return nullptr;
    return it->second.data() + offset;
}

// Exposes the stored contents without copying them or adding to the record. The result is null for
// an unknown or released buffer, and releasing the buffer ends the life of what it points to.
const std::vector<uint8_t>* RendererNull::BufferBytes(const void* buffer) const {
    auto it = m_bufferData.find(const_cast<void*>(buffer));
    return it == m_bufferData.end() ? nullptr : &it->second;
}

const RendererNull::TextureInfo* RendererNull::FindTexture(TextureHandle texture) const {
    auto it = m_textures.find(texture);
    return it == m_textures.end() ? nullptr : &it->second;
}

// Fills in the capabilities and takes the resolution, but leaves m_hasDevice alone; that is up to
// CreateDevice. SetTwoSidedStencil later consults the capabilities stored here.
bool RendererNull::Init() {
    if (g_engine) g_engine->Print("Initializing Null Renderer...\n");
    m_caps = RendererCaps{"null", "fixed", "fixed", "fixed", 1, 2048, 0, 8, true};
    Record("Init");
    TakeResolution();
    return true;
}

void RendererNull::Shutdown() { Record("Shutdown"); }

bool RendererNull::CreateDevice() {
    Record("CreateDevice");
    UpdateScreenScale();
    m_hasDevice = true;
    return true;
}

// Clears the fonts and the device flag, after which ReadBackBuffer fails. Entries for textures and
// buffers stay until their own release calls.
void RendererNull::DestroyDevice() {
    Record("DestroyDevice");
    ReleaseFonts();
    m_hasDevice = false;
}

// Computes the ramp into m_ramp, while the record gets only the brightness it came from.
void RendererNull::ApplyBrightness() {
    BuildGammaRamp(m_settings.brightness, m_ramp);
    Record("ApplyBrightness", m_settings.brightness);
}

// Reports the stored status without recording, so repeated polling adds no lines to the call list.
int RendererNull::CheckDevice() { return m_status; }

// Listeners are notified while the font atlases are still filled; the atlases are emptied
// afterwards. m_status isn't changed here.
void RendererNull::OnDeviceLost() {
    Record("OnDeviceLost");
    NotifyDeviceLost();
    ReleaseFonts();
}

// The status is made usable and the font is created again before listeners are told, so they find
// both in place when they rebuild their own resources.
void RendererNull::ResetDevice() {
    Record("ResetDevice");
    UpdateScreenScale();
    m_status = DeviceUsable;
    // The face name and style outlive ReleaseFonts, which clears only the atlases, so the font can
    // be made again from them. An empty name skips this.
    if (!m_faceName.empty()) CreateFont(m_faceName.c_str(), m_bold, m_italic);
    NotifyDeviceRestored();
}

bool RendererNull::UploadFont(int font, const FontAtlas& atlas) {
    Record("UploadFont", font, atlas.size);
    return true;
}

void RendererNull::ReleaseFonts() {
    for (FontAtlas& f : m_fonts)
        f = FontAtlas{};
}

// Runs the real text layout but only counts the quads it yields. The count ends the recorded line,
// so a layout change shows up even though nothing is drawn. Null text leaves no record.
void RendererNull::DrawText(float x, float y, const char* text, const Color& color, int font) {
    if (!text) return;
    int glyphs = 0;
    LayoutText(x, y, text, font, [&](const GlyphQuad&) { ++glyphs; });
    Record("DrawText", x, y, text, color, font, glyphs);
}

// The call is recorded before its arguments are checked, so refused requests appear too. The
// pixels aren't kept; the record tells only whether some were passed.
TextureHandle RendererNull::CreateTexture(int width, int height, bool mipmaps, int format, int usage, const void* pixels) {
    Record("CreateTexture", width, height, mipmaps, format, usage, pixels);
    // Other format numbers, 6 for example, get a null handle, as do sizes of zero or less.
    const bool known = format == 2 || format == 3 || format == 4 || format == 5 || format == 7 || format == 8;
    if (!known || width <= 0 || height <= 0) return nullptr;
    const auto texture = NewHandle<TextureHandle>();
    // The field order differs from the parameter order: mipmaps goes last here, though it is the
    // third argument.
    m_textures[texture] = TextureInfo{width, height, format, usage, mipmaps};
    return texture;
}

// Releasing null is a silent no-op. A handle that is no longer in the map is still recorded, but
// the erase then changes nothing.
void RendererNull::ReleaseTexture(TextureHandle texture) {
    if (!texture) return;
    Record("ReleaseTexture");
    m_textures.erase(texture);
}

void RendererNull::SetTextureAddress(int stage, int u, int v, int w) { Record("SetTextureAddress", stage, u, v, w); }
void RendererNull::SetTextureFilter(int stage, int mn, int mg, int mp) { Record("SetTextureFilter", stage, mn, mg, mp); }
void RendererNull::SetMaxAnisotropy(int stage, int value) { Record("SetMaxAnisotropy", stage, value); }
void RendererNull::SetTextureStage(int stage, const TextureStageBlend& b) {
    Record("SetTextureStage", stage, b.colorOp, b.colorArg1, b.colorArg2, b.alphaOp, b.alphaArg1, b.alphaArg2, b.factor);
}
void RendererNull::SetTexture(int stage, TextureHandle texture) {
    Record("SetTexture", stage, static_cast<const void*>(texture));
}
// The two rectangles are left out of the record, so copies of different areas into a texture look
// the same.
void RendererNull::CopyRenderTarget(TextureHandle texture, const PixelRect*, const PixelRect*) {
    Record("CopyRenderTarget", static_cast<const void*>(texture));
}

// Keeps a real copy of the contents so that locks, updates and BufferBytes work on actual memory.
// Without initial data the buffer reads as zeros. A size of zero or less is recorded but yields
// null and leaves the live count alone.
VertexBufferHandle RendererNull::CreateVertexBuffer(int size, const void* data, int usage) {
    Record("CreateVertexBuffer", size, data, usage);
    if (size <= 0) return nullptr;
    const auto buffer = NewHandle<VertexBufferHandle>();
    m_bufferData[buffer].assign(static_cast<size_t>(size), 0);
    if (data) std::memcpy(m_bufferData[buffer].data(), data, static_cast<size_t>(size));
    ++m_liveBuffers;
    return buffer;
}

// Works like CreateVertexBuffer and uses the same map and live count, so m_liveBuffers is the
// total of both kinds.
IndexBufferHandle RendererNull::CreateIndexBuffer(int size, const void* data, int usage) {
    Record("CreateIndexBuffer", size, data, usage);
    if (size <= 0) return nullptr;
    const auto buffer = NewHandle<IndexBufferHandle>();
    m_bufferData[buffer].assign(static_cast<size_t>(size), 0);
    if (data) std::memcpy(m_bufferData[buffer].data(), data, static_cast<size_t>(size));
    ++m_liveBuffers;
    return buffer;
}

void RendererNull::ReleaseVertexBuffer(VertexBufferHandle buffer) {
    if (!buffer) return;
    Record("ReleaseVertexBuffer");
    // The count drops only if an entry was really erased, so a second release of the same handle
    // can't lower it twice.
    if (m_bufferData.erase(buffer)) --m_liveBuffers;
}

void RendererNull::ReleaseIndexBuffer(IndexBufferHandle buffer) {
    if (!buffer) return;
    Record("ReleaseIndexBuffer");
    if (m_bufferData.erase(buffer)) --m_liveBuffers;
}

void RendererNull::UpdateVertexBuffer(VertexBufferHandle buffer, int offset, int size, const void* data) {
    Record("UpdateVertexBuffer", offset, size);
    // The size test keeps 0 from taking on the "to the end" meaning it has in LockBytes. A range
    // that doesn't fit is dropped whole, not cut short: 8 bytes at offset 60 of a 64-byte buffer
    // write nothing, though the call is already recorded.
    if (void* at = data && size > 0 ? LockBytes(buffer, offset, size) : nullptr) std::memcpy(at, data, static_cast<size_t>(size));
}
void RendererNull::UpdateIndexBuffer(IndexBufferHandle buffer, int offset, int size, const void* data) {
    Record("UpdateIndexBuffer", offset, size);
    if (void* at = data && size > 0 ? LockBytes(buffer, offset, size) : nullptr) std::memcpy(at, data, static_cast<size_t>(size));
}

// The caller writes directly into the stored bytes, so changes count at once and
// UnlockVertexBuffer has nothing to copy back. The flags are recorded but don't alter the lock.
void* RendererNull::LockVertexBuffer(VertexBufferHandle buffer, int offset, int size, int flags) {
    Record("LockVertexBuffer", offset, size, flags);
    return LockBytes(buffer, offset, size);
}
void RendererNull::UnlockVertexBuffer(VertexBufferHandle) { Record("UnlockVertexBuffer"); }

void* RendererNull::LockIndexBuffer(IndexBufferHandle buffer, int offset, int size, int flags) {
    Record("LockIndexBuffer", offset, size, flags);
    return LockBytes(buffer, offset, size);
}
void RendererNull::UnlockIndexBuffer(IndexBufferHandle) { Record("UnlockIndexBuffer"); }

// The elements are neither read nor stored; only the count decides whether a handle is given.
VertexDeclHandle RendererNull::CreateVertexDeclaration(const VertexElement*, int count) {
    Record("CreateVertexDeclaration", count);
    return count > 0 ? NewHandle<VertexDeclHandle>() : nullptr;
}
void RendererNull::ReleaseVertexDeclaration(VertexDeclHandle d) {
    if (d) Record("ReleaseVertexDeclaration");
}
void RendererNull::SetVertexDeclaration(VertexDeclHandle d) { Record("SetVertexDeclaration", static_cast<const void*>(d)); }
void RendererNull::SetVertexBuffer(VertexBufferHandle b, int stride) {
    Record("SetVertexBuffer", static_cast<const void*>(b), stride);
}
void RendererNull::SetIndexBuffer(IndexBufferHandle b) { Record("SetIndexBuffer", static_cast<const void*>(b)); }
void RendererNull::DrawTriangles(int first, int count) { Record("DrawTriangles", first, count); }
void RendererNull::DrawIndexedTriangles(int minIndex, int vertices, int count) {
    Record("DrawIndexedTriangles", minIndex, vertices, count);
}
void RendererNull::DrawRect(const ScreenRect& r, const Color& c) { Record("DrawRect", r, c); }
void RendererNull::DrawTexturedRect(const ScreenRect& r, TextureHandle t, const Color& c) {
    Record("DrawTexturedRect", r, static_cast<const void*>(t), c);
}
void RendererNull::DrawLine3D(const Vector3& a, const Vector3& b, const Color& c) {
    Record("DrawLine3D", a.x, a.y, a.z, b.x, b.y, b.z, c);
}
void RendererNull::DrawLine2D(const Vector2& a, const Vector2& b, const Color& c) { Record("DrawLine2D", a.x, a.y, b.x, b.y, c); }
void RendererNull::SetLighting(bool on) { Record("SetLighting", on); }
void RendererNull::EnableLight(int index, bool on) { Record("EnableLight", index, on); }
void RendererNull::SetSpecular(bool on) { Record("SetSpecular", on); }
void RendererNull::SetAmbient(const Color& c) { Record("SetAmbient", c); }
void RendererNull::SetLight(int index, const Vector4& p, const Color& c, float range) {
    Record("SetLight", index, p.x, p.y, p.z, p.w, c, range);
}
void RendererNull::SetClearColor(float r, float g, float b, float a) { Record("SetClearColor", r, g, b, a); }
void RendererNull::SetClearDepth(float d) { Record("SetClearDepth", d); }
void RendererNull::SetClearStencil(int s) { Record("SetClearStencil", s); }
void RendererNull::Clear(int flags) { Record("Clear", flags); }
// Returns the target last passed to SetRenderTarget, so callers can save it, switch and put it
// back. This makes m_target real state, not just a recorded argument.
RenderTargetRef RendererNull::GetRenderTarget() {
    Record("GetRenderTarget");
    return m_target;
}
void RendererNull::SetRenderTarget(const RenderTargetRef& t) {
    Record("SetRenderTarget", t.kind);
    m_target = t;
}
void RendererNull::SetViewport(const ScreenViewport& v) { Record("SetViewport", v.x, v.y, v.width, v.height); }
void RendererNull::BeginFrame() { Record("BeginFrame"); }
void RendererNull::EndFrame() { Record("EndFrame"); }
void RendererNull::Begin2D() { Record("Begin2D"); }
void RendererNull::End2D() { Record("End2D"); }
// The matrix setters record the bare name, so a test can count these calls but not see the values.
void RendererNull::SetWorldMatrix(const Matrix4&) { Record("SetWorldMatrix"); }
void RendererNull::SetViewMatrix(const Matrix4&) { Record("SetViewMatrix"); }
void RendererNull::SetProjectionMatrix(const Matrix4&) { Record("SetProjectionMatrix"); }
void RendererNull::SetFillMode(int m) { Record("SetFillMode", m); }
void RendererNull::SetCullMode(int m) { Record("SetCullMode", m); }
void RendererNull::SetColorWrite(bool r, bool g, bool b, bool a) { Record("SetColorWrite", r, g, b, a); }
void RendererNull::SetDepthWrite(bool on) { Record("SetDepthWrite", on); }
void RendererNull::SetDepthTest(bool on) { Record("SetDepthTest", on); }
void RendererNull::SetDepthFunc(int f) { Record("SetDepthFunc", f); }
void RendererNull::SetBlending(bool on) { Record("SetBlending", on); }
void RendererNull::SetBlendOp(int op) { Record("SetBlendOp", op); }
void RendererNull::SetBlendFactors(int s, int d) { Record("SetBlendFactors", s, d); }
void RendererNull::SetStencilTest(bool on) { Record("SetStencilTest", on); }
// Without the capability the call leaves no trace, matching the OpenGL back end, which ignores it
// in that case.
void RendererNull::SetTwoSidedStencil(bool on) {
    if (m_caps.twoSidedStencil) Record("SetTwoSidedStencil", on);
}
void RendererNull::SetStencilFunc(int f) { Record("SetStencilFunc", f); }
// Recorded under its own name, whereas the OpenGL back end forwards it to SetStencilBackOps;
// counting the back operations here doesn't include these calls.
void RendererNull::SetStencilOps(int f, int d, int p) { Record("SetStencilOps", f, d, p); }
void RendererNull::SetStencilFrontOps(int f, int d, int p) { Record("SetStencilFrontOps", f, d, p); }
void RendererNull::SetStencilBackOps(int f, int d, int p) { Record("SetStencilBackOps", f, d, p); }
void RendererNull::SetStencilRef(int r) { Record("SetStencilRef", r); }
void RendererNull::SetStencilMask(int m) { Record("SetStencilMask", m); }
// Null turns the scissor off and is recorded as "SetScissor off"; otherwise the four edges follow
// the name.
void RendererNull::SetScissor(const PixelRect* r) {
    if (r) Record("SetScissor", r->left, r->top, r->right, r->bottom);
    else Record("SetScissor", "off");
}
void RendererNull::ReleaseStateBlock(StateBlockHandle b) {
    if (b) Record("ReleaseStateBlock");
}
// Records the call without replaying anything: the states set between BeginStateBlock and
// EndStateBlock were recorded as ordinary calls and aren't repeated here.
void RendererNull::ApplyStateBlock(StateBlockHandle b) { Record("ApplyStateBlock", static_cast<const void*>(b)); }
void RendererNull::BeginStateBlock() { Record("BeginStateBlock"); }
// Hands out a handle even if no block was begun, unlike the OpenGL back end, which returns null
// then.
StateBlockHandle RendererNull::EndStateBlock() {
    Record("EndStateBlock");
    return NewHandle<StateBlockHandle>();
}
// No shader is looked up, so any non-null name succeeds. A null name is recorded as "(null)" and
// gives a null handle.
VertexShaderHandle RendererNull::CreateVertexShader(const char* name) {
    Record("CreateVertexShader", name);
    return name ? NewHandle<VertexShaderHandle>() : nullptr;
}
void RendererNull::ReleaseVertexShader(VertexShaderHandle s) {
    if (s) Record("ReleaseVertexShader");
}
PixelShaderHandle RendererNull::CreatePixelShader(const char* name) {
    Record("CreatePixelShader", name);
    return name ? NewHandle<PixelShaderHandle>() : nullptr;
}
void RendererNull::ReleasePixelShader(PixelShaderHandle s) {
    if (s) Record("ReleasePixelShader");
}
// Reads four floats from v, so the caller must supply at least that many; the array bound in the
// parameter isn't enforced.
void RendererNull::SetVertexConstant(int reg, const float v[4]) { Record("SetVertexConstant", reg, v[0], v[1], v[2], v[3]); }
void RendererNull::SetVertexConstant3x3(int reg, const float*) { Record("SetVertexConstant3x3", reg); }
void RendererNull::SetVertexConstantMatrix(int reg, const Matrix4&) { Record("SetVertexConstantMatrix", reg); }
void RendererNull::SetPixelConstant(int reg, const float v[4]) { Record("SetPixelConstant", reg, v[0], v[1], v[2], v[3]); }
void RendererNull::SetVertexShader(VertexShaderHandle s) { Record("SetVertexShader", static_cast<const void*>(s)); }
void RendererNull::SetPixelShader(PixelShaderHandle s) { Record("SetPixelShader", static_cast<const void*>(s)); }

// Delivers an all-zero image, alpha included, at the current resolution. Without a device it
// returns false and leaves the caller's outputs untouched, though the call is recorded.
bool RendererNull::ReadBackBuffer(std::vector<uint8_t>& rgba, int& width, int& height) {
    Record("ReadBackBuffer");
    if (!m_hasDevice) return false;
    width = m_width;
    height = m_height;
    // Widening before multiplying keeps the product out of int range limits; 640 by 480 needs
    // 1228800 bytes at four per pixel.
    rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    return true;
}

} // namespace th
