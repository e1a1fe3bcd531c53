// The OpenGL back end's fixed-function state: transforms (with the clip-space correction from Direct3D's
// conventions), lights, render states kept and applied as OpenGL needs them, and recorded state blocks.
#include <utility>
#include <vector>

#include "core/math/MathLib.h"
#include "render/gl/GlMapping.h"
#include "render/gl/RendererGL.h"

namespace th {

namespace {

// Direct3D's depth range 0..1 onto OpenGL's -1..1 (z' = 2z - w), and a y flip for texture targets.
Matrix4 ClipCorrection(bool flipY) {
    Matrix4 c;
    c.At(1, 1) = flipY ? -1.0f : 1.0f;
    c.At(2, 2) = 2.0f;
    c.At(3, 2) = -1.0f;
    return c;
}

} // namespace

// --- Transforms and lights --------------------------------------------------------------------------------

void RendererGL::SetWorldMatrix(const Matrix4& m) {
    if (Recording([=](RendererGL& gl) { gl.SetWorldMatrix(m); })) return;
    m_world = m;
    ApplyModelView();
}

void RendererGL::SetViewMatrix(const Matrix4& m) {
    if (Recording([=](RendererGL& gl) { gl.SetViewMatrix(m); })) return;
    m_view = m;
    ApplyLights(); // OpenGL keeps light positions in eye space: they follow the view
    ApplyModelView();
}

void RendererGL::SetProjectionMatrix(const Matrix4& m) {
    if (Recording([=](RendererGL& gl) { gl.SetProjectionMatrix(m); })) return;
    m_projection = m;
    ApplyProjection();
}

void RendererGL::ApplyModelView() {
    const Matrix4 modelView = Matrix4Multiply(m_world, m_view);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(modelView.m); // row vectors in a row-major array read as OpenGL's column-major
}

void RendererGL::ApplyProjection() {
    const Matrix4 projection = Matrix4Multiply(m_projection, ClipCorrection(m_targetFlipped));
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection.m);
    glMatrixMode(GL_MODELVIEW);
}

void RendererGL::ApplyLights() {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixf(m_view.m);
    for (int i = 0; i < 8; ++i) {
        const Light& l = m_lights[i];
        if (!l.set) continue;
        const GLenum light = GL_LIGHT0 + static_cast<GLenum>(i);
        // A directional light shines along its direction; OpenGL wants the direction towards the light.
        const GLfloat position[4] = {l.position.w == 0 ? -l.position.x : l.position.x,
                                     l.position.w == 0 ? -l.position.y : l.position.y,
                                     l.position.w == 0 ? -l.position.z : l.position.z, l.position.w == 0 ? 0.0f : 1.0f};
        const GLfloat colour[4] = {l.color.r, l.color.g, l.color.b, l.color.a};
        const GLfloat none[4] = {0, 0, 0, 1};
        glLightfv(light, GL_POSITION, position);
        glLightfv(light, GL_DIFFUSE, colour);
        glLightfv(light, GL_SPECULAR, colour);
        glLightfv(light, GL_AMBIENT, none);
        glLightf(light, GL_CONSTANT_ATTENUATION, 1);
        glLightf(light, GL_LINEAR_ATTENUATION, 0);
        glLightf(light, GL_QUADRATIC_ATTENUATION, 0);
    }
    glPopMatrix();
}

void RendererGL::SetLighting(bool on) {
    if (Recording([=](RendererGL& gl) { gl.SetLighting(on); })) return;
    m_lighting = on;
    on ? glEnable(GL_LIGHTING) : glDisable(GL_LIGHTING);
}

void RendererGL::EnableLight(int index, bool on) {
    if (Recording([=](RendererGL& gl) { gl.EnableLight(index, on); })) return;
    if (index < 0 || index >= 8) return;
    on ? glEnable(GL_LIGHT0 + static_cast<GLenum>(index)) : glDisable(GL_LIGHT0 + static_cast<GLenum>(index));
}

void RendererGL::SetSpecular(bool on) {
    if (Recording([=](RendererGL& gl) { gl.SetSpecular(on); })) return;
    const GLfloat specular[4] = {0.5f, 0.5f, 0.5f, 1}, none[4] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, on ? specular : none);
}

void RendererGL::SetAmbient(const Color& c) {
    if (Recording([=](RendererGL& gl) { gl.SetAmbient(c); })) return;
    const GLfloat ambient[4] = {c.r, c.g, c.b, c.a};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
}

void RendererGL::SetLight(int index, const Vector4& p, const Color& c, float range) {
    if (Recording([=](RendererGL& gl) { gl.SetLight(index, p, c, range); })) return;
    if (index < 0 || index >= 8) return;
    m_lights[index] = Light{p, c, range, true};
    ApplyLights();
}

// --- Render states ------------------------------------------------------------------------------------------

void RendererGL::SetFillMode(int mode) {
    if (Recording([=](RendererGL& gl) { gl.SetFillMode(mode); })) return;
    glPolygonMode(GL_FRONT_AND_BACK, mode == 1 ? GL_POINT : mode == 2 ? GL_LINE : GL_FILL);
}

void RendererGL::SetCullMode(int mode) {
    if (Recording([=](RendererGL& gl) { gl.SetCullMode(mode); })) return;
    m_cullMode = mode;
    ApplyCull();
}

void RendererGL::ApplyCull() {
    // Culling codes name the winding as seen on screen; OpenGL's window winding is the same as seen on
    // screen, except when drawing into a texture, whose rows are flipped to stay top-down.
    glFrontFace(m_targetFlipped ? GL_CW : GL_CCW); // "front" = counter-clockwise as seen
    if (m_cullMode == 2 || m_cullMode == 3) {
        glEnable(GL_CULL_FACE);
        glCullFace(m_cullMode == 2 ? GL_BACK : GL_FRONT);
    } else {
        glDisable(GL_CULL_FACE);
    }
    ApplyStencilOps();
}

void RendererGL::SetColorWrite(bool r, bool g, bool b, bool a) {
    if (Recording([=](RendererGL& gl) { gl.SetColorWrite(r, g, b, a); })) return;
    m_colorWrite[0] = r, m_colorWrite[1] = g, m_colorWrite[2] = b, m_colorWrite[3] = a;
    ApplyBlend();
}

// A pass that blends with (Zero, One) and adds keeps every colour as it is (shadow volumes write only the
// stencil that way): colour writes are masked and blending is off, which gives the same picture without
// reading and writing every pixel it covers.
void RendererGL::ApplyBlend() {
    const bool keepsColour = m_blending && m_blendSource == 1 && m_blendDestination == 2 && m_blendOperation == 1;
    const bool write = !keepsColour;
    glColorMask(write && m_colorWrite[0], write && m_colorWrite[1], write && m_colorWrite[2], write && m_colorWrite[3]);
    m_blending && !keepsColour ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
}

void RendererGL::SetDepthWrite(bool on) {
    if (Recording([=](RendererGL& gl) { gl.SetDepthWrite(on); })) return;
    glDepthMask(on ? GL_TRUE : GL_FALSE);
}

void RendererGL::SetDepthTest(bool on) {
    if (Recording([=](RendererGL& gl) { gl.SetDepthTest(on); })) return;
    on ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
}

void RendererGL::SetDepthFunc(int compare) {
    if (Recording([=](RendererGL& gl) { gl.SetDepthFunc(compare); })) return;
    glDepthFunc(GlCompare(compare));
}

void RendererGL::SetBlending(bool on) {
    if (Recording([=](RendererGL& gl) { gl.SetBlending(on); })) return;
    m_blending = on;
    ApplyBlend();
}

void RendererGL::SetBlendOp(int operation) {
    if (Recording([=](RendererGL& gl) { gl.SetBlendOp(operation); })) return;
    m_blendOperation = operation;
    glBlendEquation(GlBlendOp(operation));
    ApplyBlend();
}

void RendererGL::SetBlendFactors(int source, int destination) {
    if (Recording([=](RendererGL& gl) { gl.SetBlendFactors(source, destination); })) return;
    m_blendSource = source, m_blendDestination = destination;
    glBlendFunc(GlBlendFactor(source), GlBlendFactor(destination));
    ApplyBlend();
}

void RendererGL::SetStencilTest(bool on) {
    if (Recording([=](RendererGL& gl) { gl.SetStencilTest(on); })) return;
    on ? glEnable(GL_STENCIL_TEST) : glDisable(GL_STENCIL_TEST);
}

void RendererGL::SetTwoSidedStencil(bool on) {
    if (Recording([=](RendererGL& gl) { gl.SetTwoSidedStencil(on); })) return;
    if (!m_caps.twoSidedStencil) return;
    m_twoSidedStencil = on;
    ApplyStencilOps();
}

void RendererGL::SetStencilFunc(int compare) {
    if (Recording([=](RendererGL& gl) { gl.SetStencilFunc(compare); })) return;
    m_stencilFunc = compare;
    ApplyStencilFunc();
}

void RendererGL::SetStencilOps(int fail, int depthFail, int pass) { SetStencilBackOps(fail, depthFail, pass); }

void RendererGL::SetStencilBackOps(int fail, int depthFail, int pass) {
    if (Recording([=](RendererGL& gl) { gl.SetStencilBackOps(fail, depthFail, pass); })) return;
    m_stencilCw[0] = fail, m_stencilCw[1] = depthFail, m_stencilCw[2] = pass;
    ApplyStencilOps();
}

void RendererGL::SetStencilFrontOps(int fail, int depthFail, int pass) {
    if (Recording([=](RendererGL& gl) { gl.SetStencilFrontOps(fail, depthFail, pass); })) return;
    m_stencilCcw[0] = fail, m_stencilCcw[1] = depthFail, m_stencilCcw[2] = pass;
    ApplyStencilOps();
}

void RendererGL::ApplyStencilOps() {
    // Clockwise faces as seen are OpenGL's back faces (see ApplyCull); without two-sided stencil the
    // clockwise operations serve both.
    const int* cw = m_stencilCw;
    const int* ccw = m_twoSidedStencil ? m_stencilCcw : m_stencilCw;
    glStencilOpSeparate(GL_BACK, GlStencilOp(cw[0]), GlStencilOp(cw[1]), GlStencilOp(cw[2]));
    glStencilOpSeparate(GL_FRONT, GlStencilOp(ccw[0]), GlStencilOp(ccw[1]), GlStencilOp(ccw[2]));
}

void RendererGL::SetStencilRef(int reference) {
    if (Recording([=](RendererGL& gl) { gl.SetStencilRef(reference); })) return;
    m_stencilRef = reference;
    ApplyStencilFunc();
}

void RendererGL::SetStencilMask(int mask) {
    if (Recording([=](RendererGL& gl) { gl.SetStencilMask(mask); })) return;
    m_stencilMask = mask;
    ApplyStencilFunc();
}

void RendererGL::ApplyStencilFunc() { glStencilFunc(GlCompare(m_stencilFunc), m_stencilRef, static_cast<GLuint>(m_stencilMask)); }

// --- State blocks ---------------------------------------------------------------------------------------------

void RendererGL::BeginStateBlock() {
    Flush2D();
    delete m_recording;
    m_recording = new std::vector<Command>;
}

StateBlockHandle RendererGL::EndStateBlock() {
    if (!m_recording) return nullptr;
    auto* block = new GpuStateBlock;
    block->commands = std::move(*m_recording);
    delete m_recording;
    m_recording = nullptr;
    return block;
}

void RendererGL::ApplyStateBlock(StateBlockHandle block) {
    if (!block || m_recording) return;
    for (const Command& command : block->commands)
        command(*this);
}

void RendererGL::ReleaseStateBlock(StateBlockHandle block) { delete block; }

} // namespace th
