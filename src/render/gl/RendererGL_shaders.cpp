// The OpenGL back end's GLSL shaders: compiling them from the effect files' sources, binding them, and their
// constants.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "core/IEngine.h"
#include "fs/IFileSystem.h"
#include "render/gl/GlMapping.h"
#include "render/gl/RendererGL.h"

namespace th {

// --- Shaders ---------------------------------------------------------------------------------------------

// Compiles one stage; 0 (with the file and the compiler's log reported) when the driver refuses it.
GLuint CompileGlShader(GLenum stage, const std::string& source, const char* fileName) {
    const GLuint shader = glCreateShader(stage);
    // The pointer belongs to source and needs to live only until glShaderSource has copied the
    // text; the null length array means it is read up to its terminator.
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    if (g_engine) g_engine->Error("Failed to compile shader %s: %s\n", fileName, log);
    // A refused shader is deleted here, so a caller that gets 0 has nothing to release.
    glDeleteShader(shader);
    return 0;
}

namespace {

// The shader's text through the file system (packed or loose); empty when missing.
std::string ReadShaderText(const char* fileName) {
    std::unique_ptr<char[]> text;
    // A missing file system, a null name and a failed or empty read all end as an empty string,
    // which both Create methods treat as failure.
    const int size = g_fileSystem && fileName ? g_fileSystem->ReadWhole(fileName, &text) : 0;
    // The length is passed explicitly, so the text needs no terminator of its own.
    return size > 0 && text ? std::string(text.get(), static_cast<size_t>(size)) : std::string();
}

} // namespace

// Renames the effect's main function and appends a new one that calls it and then corrects the
// position. The caller owns the returned handle and gives it back through ReleaseVertexShader;
// null means that no shader was made.
VertexShaderHandle RendererGL::CreateVertexShader(const char* fileName) {
    if (!m_shaders || m_forceFixed || !m_context) return nullptr; // the fixed tier has no shaders
    std::string source = ReadShaderText(fileName);
    if (source.empty()) return nullptr;
    // Vertex shaders write Direct3D's clip space, as the effect files are written for it; the wrapper
    // turns it into OpenGL's (depth -1..1, and y flipped when drawing into a texture).
    const size_t main = source.find("void main");
    // The source must hold the exact text "void main", and its first occurrence is the one
    // renamed.
    if (main == std::string::npos) {
        if (g_engine) g_engine->Error("Failed to compile shader %s: no main function\n", fileName);
        return nullptr;
    }
    // 9 is the length of "void main", so the parameter list after it stays as written.
    source.replace(main, 9, "void th_shader_main");
    // Depth is remapped before the divide by w: with w = 1, z = 0 becomes -1, 0.5 becomes 0 and 1
    // stays 1. UseProgram supplies th_flipY as 1 or -1.
    source += "\nuniform float th_flipY;\n"
              "void main() {\n"
              "    th_shader_main();\n"
              "    gl_Position.y *= th_flipY;\n"
              "    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n"
              "}\n";
    const GLuint id = CompileGlShader(GL_VERTEX_SHADER, source, fileName);
    if (!id) return nullptr;
    auto* shader = new GpuVertexShader;
    shader->id = id;
    return shader;
}

// The source is compiled unchanged, as the clip-space correction concerns only the vertex stage.
PixelShaderHandle RendererGL::CreatePixelShader(const char* fileName) {
    if (!m_shaders || m_forceFixed || !m_context) return nullptr;
    const std::string source = ReadShaderText(fileName);
    if (source.empty()) return nullptr;
    const GLuint id = CompileGlShader(GL_FRAGMENT_SHADER, source, fileName);
    if (!id) return nullptr;
    auto* shader = new GpuPixelShader;
    shader->id = id;
    return shader;
}

// Drops every linked program that uses the shader, in either half of the key. It compares
// addresses only, so one method serves both shader types.
void RendererGL::ForgetPrograms(const void* shader) {
    for (auto it = m_programs.begin(); it != m_programs.end();) {
        if (it->first.first == shader || it->first.second == shader) {
            // An entry kept for a failed link has id 0 and no program to delete.
            if (m_context && it->second.id) glDeleteProgram(it->second.id);
            // erase returns the next entry; incrementing the erased iterator would be invalid.
            it = m_programs.erase(it);
        } else {
            ++it;
        }
    }
}

void RendererGL::ReleaseVertexShader(VertexShaderHandle shader) {
    if (!shader) return;
    if (m_vertexShader == shader) m_vertexShader = nullptr;
    // This must come before the delete. Programs are keyed by handle address, and a later shader
    // allocated at the same address would otherwise find the old shader's program.
    ForgetPrograms(shader);
    if (m_context) glDeleteShader(shader->id);
    delete shader;
}

void RendererGL::ReleasePixelShader(PixelShaderHandle shader) {
    if (!shader) return;
    if (m_pixelShader == shader) m_pixelShader = nullptr;
    ForgetPrograms(shader);
    if (m_context) glDeleteShader(shader->id);
    delete shader;
}

// Only notes the choice; linking and binding wait for UseProgram, so changing both shaders in turn
// never links the pair in between.
void RendererGL::SetVertexShader(VertexShaderHandle shader) {
    if (Recording([=](RendererGL& gl) { gl.SetVertexShader(shader); })) return;
    m_vertexShader = shader;
}

void RendererGL::SetPixelShader(PixelShaderHandle shader) {
    if (Recording([=](RendererGL& gl) { gl.SetPixelShader(shader); })) return;
    m_pixelShader = shader;
}

// Returns the program for the current pair of shaders, linking it on first use. The pointer refers
// to the entry in m_programs, so it must not be kept past a ForgetPrograms that erases the entry.
RendererGL::Program* RendererGL::LinkProgram() {
    const auto key = std::make_pair(m_vertexShader, m_pixelShader);
    auto found = m_programs.find(key);
    // An entry with id 0 records a link that failed before, and is answered with null without
    // another attempt.
    if (found != m_programs.end()) return found->second.id ? &found->second : nullptr;
    Program program;
    program.id = glCreateProgram();
    // Either shader may be missing; the fixed-function pipeline then does that half of the work.
    if (m_vertexShader) glAttachShader(program.id, m_vertexShader->id);
    if (m_pixelShader) glAttachShader(program.id, m_pixelShader->id);
    // Attribute locations take effect only at link time, so they have to be set before
    // glLinkProgram.
    glBindAttribLocation(program.id, kBlendWeightAttribute, "blendWeight");
    glBindAttribLocation(program.id, kBlendIndicesAttribute, "blendIndices");
    glLinkProgram(program.id);
    GLint ok = GL_FALSE;
    glGetProgramiv(program.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program.id, sizeof log, nullptr, log);
        if (g_engine) g_engine->Error("Failed to link shaders: %s\n", log);
        glDeleteProgram(program.id);
        m_programs[key] = Program{}; // not tried again every draw
        return nullptr;
    }
    // The constant registers: how long each array is in this program.
    GLint uniforms = 0;
    glGetProgramiv(program.id, GL_ACTIVE_UNIFORMS, &uniforms);
    for (GLint i = 0; i < uniforms; ++i) {
        char name[64] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program.id, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
        // Drivers may report an array as "vc" or "vc[0]", and both match, while a name such as
        // "vcolor" does not.
        if (std::strncmp(name, "vc", 2) == 0 && (name[2] == '\0' || name[2] == '['))
            program.vcCount = std::min(size, kVertexConstants);
        // The count is capped at the number of registers, so that the upload in UseProgram cannot
        // read past the end of m_pc.
        if (std::strncmp(name, "pc", 2) == 0 && (name[2] == '\0' || name[2] == '['))
            program.pcCount = std::min(size, kPixelConstants);
    }
    // A uniform the program does not use has location -1, which UseProgram checks before sending.
    program.vc = glGetUniformLocation(program.id, "vc");
    program.pc = glGetUniformLocation(program.id, "pc");
    program.flipY = glGetUniformLocation(program.id, "th_flipY");
    return &(m_programs[key] = program);
}

// Makes OpenGL's program match the selected shaders and sends whatever uniforms are out of date.
// True means a program is in use; false means the fixed pipeline is, either because no shader is
// set or because the link failed.
bool RendererGL::UseProgram() {
    if (!m_vertexShader && !m_pixelShader) {
        if (m_currentProgram) glUseProgram(0);
        m_currentProgram = 0;
        return false;
    }
    Program* program = LinkProgram();
    if (!program) {
        glUseProgram(0);
        m_currentProgram = 0;
        return false;
    }
    if (m_currentProgram != program->id) {
        glUseProgram(program->id);
        m_currentProgram = program->id;
        // Uniform values belong to the program object, so one that was out of use may have missed
        // register changes and gets all its constants again.
        m_constantsDirty = true;
    }
    if (m_constantsDirty) {
        // The whole array goes out at once, so several register changes between draws cost one
        // upload.
        if (program->vc >= 0 && program->vcCount > 0) glUniform4fv(program->vc, program->vcCount, m_vc);
        if (program->pc >= 0 && program->pcCount > 0) glUniform4fv(program->pc, program->pcCount, m_pc);
        m_constantsDirty = false;
    }
    const float flip = m_targetFlipped ? -1.0f : 1.0f;
    // The last value sent is remembered per program, because each has its own copy of the uniform.
    // It must follow glUseProgram, as glUniform1f writes to the program in use.
    if (program->flipY >= 0 && program->flipSent != flip) {
        glUniform1f(program->flipY, flip);
        program->flipSent = flip;
    }
    return true;
}

void RendererGL::SetVertexConstant(int reg, const float value[4]) {
    // The recorded lambda captures this array by value; capturing the pointer could leave it
    // dangling by the time the call is replayed.
    const std::array<float, 4> v{value[0], value[1], value[2], value[3]};
    if (Recording([=](RendererGL& gl) { gl.SetVertexConstant(reg, v.data()); })) return;
    if (reg < 0 || reg >= kVertexConstants) return;
    // A register is four floats, so register 2 fills m_vc[8] to m_vc[11].
    std::memcpy(m_vc + reg * 4, value, sizeof(float) * 4);
    m_constantsDirty = true;
}

void RendererGL::SetVertexConstant3x3(int reg, const float matrix[9]) {
    // The limit is for the first of three registers: the last valid start is kVertexConstants - 3.
    // Checking it up front prevents a matrix from being written in part.
    if (reg < 0 || reg > kVertexConstants - 3) return; // every row or none
    for (int row = 0; row < 3; ++row) {
        // Each row is padded to a full register with 0, and going through SetVertexConstant lets
        // recording work row by row.
        const float v[4] = {matrix[row * 3], matrix[row * 3 + 1], matrix[row * 3 + 2], 0};
        SetVertexConstant(reg + row, v);
    }
}

void RendererGL::SetVertexConstantMatrix(int reg, const Matrix4& matrix) {
    if (reg < 0 || reg > kVertexConstants - 4) return; // every row or none
    // Rows are stored in order and not transposed, so register reg holds the first four floats of
    // matrix.m.
    for (int row = 0; row < 4; ++row)
        SetVertexConstant(reg + row, matrix.m + row * 4);
}

void RendererGL::SetPixelConstant(int reg, const float value[4]) {
    const std::array<float, 4> v{value[0], value[1], value[2], value[3]};
    if (Recording([=](RendererGL& gl) { gl.SetPixelConstant(reg, v.data()); })) return;
    if (reg < 0 || reg >= kPixelConstants) return;
    std::memcpy(m_pc + reg * 4, value, sizeof(float) * 4);
    // The flag is shared with the vertex constants, so a change to either set sends both again.
    m_constantsDirty = true;
}

} // namespace th
