// Vertex declarations and buffers (see Geometry.h).
#include "render/resources/Geometry.h"

#include <cstring>
#include <string>

#include "fs/IFileSystem.h"
#include "render/Renderer.h"
#include "render/resources/TextLines.h"

namespace th {

namespace {

// Turns a text description of a vertex layout into a device declaration, and uses that layout to
// pack separate CPU arrays into the interleaved bytes of a vertex buffer. A declaration must load
// before a vertex buffer is built, because its stride sizes the buffer and its elements place each
// value. Owners size and fill the CPU arrays first; building uploads or drops them, and from then
// on the device handle is what remains. Dynamic buffers give up that handle on device loss and get
// an empty one of the same capacity on restore.
constexpr const char* kLocal = "local";

int32_t TypeCode(const std::string& name) {
    // The index in this table is the code itself, so the order must stay that of DeclType:
    // "FLOAT3" is at index 2, which is DeclFloat3.
    static const char* const kNames[] = {"FLOAT1", "FLOAT2", "FLOAT3", "FLOAT4", "COLOR"};
    for (int32_t i = 0; i < 5; ++i)
        if (name == kNames[i]) return i;
    return DeclUnknownType;
}

// The usage codes have gaps, so each name carries its own code. An unknown name does not fail the
// load; the element is kept as UsageUnknown and its bytes stay zero when a buffer is packed.
int32_t UsageCode(const std::string& name) {
    static const struct {
        const char* name;
        int32_t code;
    } kUsages[] = {{"POSITION", UsagePosition}, {"NORMAL", UsageNormal},       {"TEXCOORD", UsageTexCoord},
                   {"TANGENT", UsageTangent},   {"BITANGENT", UsageBitangent}, {"POSITIONT", UsagePositionT},
                   {"COLOR", UsageColor}};
    for (const auto& u : kUsages)
        if (name == u.name) return u.code;
    return UsageUnknown;
}

} // namespace

int DeclTypeSize(int32_t type) {
    switch (type) {
    case DeclFloat1:
        return 4;
    case DeclFloat2:
        return 8;
    case DeclFloat3:
        return 12;
    case DeclFloat4:
        return 16;
    default:
        return 4;
    }
}

VertexDecl::~VertexDecl() {
    if (g_renderer) g_renderer->ReleaseVertexDeclaration(handle);
}

bool VertexDecl::Load(const char* fileName, bool cached) {
    IFile* file = fileName ? g_fileSystem->Open(fileName, FileRead) : nullptr;
    if (!file) return false;
    TextLines lines(*file, fileName);
    std::string name, line;
    bool ok = lines.Expect(name, "the name") && lines.Expect(line, "the stride");
    if (ok) {
        stride = LeadingInt(line);
        if (stride <= 0 || stride > 256) ok = lines.Fail("the stride must be 1 to 256 bytes");
    }
    elementCount = 0;
    // The count is tested before the next line is read, so reading stops after kMaxElements
    // elements and further lines are neither parsed nor rejected.
    while (ok && elementCount < kMaxElements && lines.Next(line)) {
        const std::vector<std::string> w = Words(line);
        if (w.empty()) continue;
        int offset = 0, index = 0;
        if (w.size() < 4 || !ParseInts(w[0], &offset, 1) || !ParseInts(w[3], &index, 1)) {
            ok = lines.Fail("an element is \"offset TYPE USAGE index\"");
            break;
        }
        const int32_t type = TypeCode(w[1]);
        // Comparing with stride minus size keeps the whole element inside one vertex. With a
        // stride of 32, a FLOAT3 takes 12 bytes, so offset 20 passes and 24 fails; a type larger
        // than the stride gives a negative limit and fails at any offset. BuildVertexBuffer relies
        // on this when it writes without checking offsets.
        if (offset < 0 || offset > stride - DeclTypeSize(type) || index < 0 || index > 7) {
            ok = lines.Fail("the element does not fit the stride");
            break;
        }
        elements[elementCount++] = VertexElement{offset, type, UsageCode(w[2]), index};
    }
    g_fileSystem->Close(file);
    if (ok) {
        handle = g_renderer->CreateVertexDeclaration(elements, elementCount);
        ok = handle != nullptr;
    }
    if (!ok) {
        // A failed load leaves no elements behind, even when some lines were parsed before the
        // error or the device refused them.
        elementCount = 0;
        return false;
    }
    Loaded(name, fileName, cached);
    return true;
}

// --- Buffers ----------------------------------------------------------------------------------------------

VertexBuffer::~VertexBuffer() {
    if (g_renderer) g_renderer->ReleaseVertexBuffer(handle);
}

bool BaseBuffer::Create(const char* name, bool cached) {
    Loaded(name ? name : "", kLocal, cached);
    return true;
}

// Every array gets the same length, whatever the declaration will use, so an owner can fill any of
// them by vertex index. Old contents are overwritten, and a count of zero or less leaves the
// arrays empty, which BuildVertexBuffer then refuses.
void VertexBuffer::Resize(int vertices) {
    count = vertices;
    const size_t n = static_cast<size_t>(vertices > 0 ? vertices : 0);
    positions.assign(n, Vector3{});
    positions4.assign(n, Vector4{});
    normals.assign(n, Vector3{});
    colours.assign(n, 0);
    texCoords.assign(n, Vector2{});
    tangents.assign(n, Vector3{});
}

void VertexBuffer::OnDeviceLost() {
    // Only dynamic buffers are released here; the others keep their handle. Clearing the handle is
    // what lets OnDeviceRestore know that a new buffer is needed.
    if (!dynamic) return;
    g_renderer->ReleaseVertexBuffer(handle);
    handle = nullptr;
}

void VertexBuffer::OnDeviceRestore() {
    // An existing handle must not be overwritten, or the buffer behind it could no longer be
    // released. The new buffer is made from capacity, not count, and without initial data, so the
    // owner has to write its contents again.
    if (!dynamic || handle) return;
    handle = g_renderer->CreateVertexBuffer(elementSize * capacity, nullptr, kBufferDynamic | kBufferWriteOnly);
}

IndexBuffer::~IndexBuffer() {
    if (g_renderer) g_renderer->ReleaseIndexBuffer(handle);
}

void IndexBuffer::OnDeviceLost() {
    if (!dynamic) return;
    g_renderer->ReleaseIndexBuffer(handle);
    handle = nullptr;
}

void IndexBuffer::OnDeviceRestore() {
    if (!dynamic || handle) return;
    handle = g_renderer->CreateIndexBuffer(2 * capacity, nullptr, kBufferDynamic | kBufferWriteOnly);
}

// Takes capacity from the current count, so count must be set before the call. An empty buffer
// returns false before anything is created and keeps its CPU arrays; past that point they are
// emptied even if the device refuses the buffer.
bool BuildVertexBuffer(VertexBuffer& buffer, const VertexDecl& decl, bool dynamic) {
    buffer.dynamic = dynamic;
    buffer.elementSize = decl.stride;
    buffer.capacity = buffer.count;
    const int size = decl.stride * buffer.count;
    if (size <= 0) return false;
    const int usage = dynamic ? kBufferDynamic | kBufferWriteOnly : kBufferWriteOnly;
    std::vector<uint8_t> bytes;
    // Zero-filling first gives a defined value to bytes no array supplies, such as a BITANGENT
    // element or the last four bytes of a normal declared FLOAT4.
    if (buffer.fillFromCopy) {
        // Interleaved by the declaration: every element of every vertex at j x stride + offset.
        bytes.assign(static_cast<size_t>(size), 0);
        const size_t n = static_cast<size_t>(buffer.count);
        for (int e = 0; e < decl.elementCount; ++e) {
            const VertexElement& el = decl.elements[e];
            // The element's own size bounds every write, and the declaration keeps it inside the stride.
            const size_t room = static_cast<size_t>(DeclTypeSize(el.type));
            // The copy is the smaller of the source value and the element. With a stride of 32 and
            // an offset of 12, vertex 2 is written at byte 76; a 12-byte normal declared FLOAT2 is
            // cut to 8 bytes, so it cannot run into the next element.
            auto put = [&](size_t j, int offset, const void* value, size_t length) {
                std::memcpy(bytes.data() + j * static_cast<size_t>(decl.stride) + static_cast<size_t>(offset), value,
                            length < room ? length : room);
            };
            for (size_t j = 0; j < n; ++j) {
                switch (el.usage) {
                case UsagePosition:
                    // The declared type picks the source array: FLOAT3 reads positions, any other
                    // type reads positions4. The size tests here and below skip vertices beyond
                    // the end of an array an owner left short.
                    if (el.type == DeclFloat3 && j < buffer.positions.size()) put(j, el.offset, &buffer.positions[j], 12);
                    else if (el.type != DeclFloat3 && j < buffer.positions4.size()) put(j, el.offset, &buffer.positions4[j], 16);
                    break;
                case UsagePositionT:
                    if (j < buffer.positions4.size()) put(j, el.offset, &buffer.positions4[j], 16);
                    break;
                case UsageNormal:
                    if (j < buffer.normals.size()) put(j, el.offset, &buffer.normals[j], 12);
                    break;
                case UsageTangent:
                    if (j < buffer.tangents.size()) put(j, el.offset, &buffer.tangents[j], 12);
                    break;
                case UsageTexCoord:
                    if (j < buffer.texCoords.size()) put(j, el.offset, &buffer.texCoords[j], 8);
                    break;
                case UsageColor:
                    if (j < buffer.colours.size()) put(j, el.offset, &buffer.colours[j], 4);
                    break;
                default:
                    break;
                }
            }
        }
    }
    buffer.handle = g_renderer->CreateVertexBuffer(size, bytes.empty() ? nullptr : bytes.data(), usage);
    buffer.positions.clear();
    buffer.positions4.clear();
    buffer.normals.clear();
    buffer.colours.clear();
    buffer.texCoords.clear();
    buffer.tangents.clear();
    return buffer.handle != nullptr;
}

bool BuildIndexBuffer(IndexBuffer& buffer, bool dynamic) {
    buffer.dynamic = dynamic;
    buffer.capacity = buffer.count;
    const int size = 2 * buffer.count;
    if (size <= 0) return false;
    // The device reads 2 x count bytes from the pointer, so a copy with fewer indices than count
    // is not passed on. Dynamic index buffers start without data even when fillFromCopy is set.
    const bool fill = !dynamic && buffer.fillFromCopy && buffer.indices.size() >= static_cast<size_t>(buffer.count);
    buffer.handle = g_renderer->CreateIndexBuffer(size, fill ? buffer.indices.data() : nullptr,
                                                  dynamic ? kBufferDynamic | kBufferWriteOnly : kBufferWriteOnly);
    buffer.indices.clear();
    buffer.indices.shrink_to_fit();
    return buffer.handle != nullptr;
}

} // namespace th
