// Particle files, emission, the closed-form update and the quad buffers (see ParticleSystem.h).
#include "scene/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/IEngine.h"
#include "core/math/MathLib.h"
#include "fs/IFileSystem.h"
#include "render/Renderer.h"
#include "render/RendererCommon.h"
#include "render/resources/Animation.h"
#include "render/resources/Effect.h"
#include "render/resources/Geometry.h"
#include "render/resources/Material.h"
#include "render/resources/Mesh.h"
#include "render/resources/ResourceManager.h"
#include "render/resources/TextLines.h"

namespace th {

namespace {

// Simulates an emitter's particles on the CPU and writes them as camera-facing quads into dynamic
// buffers. LoadParticles reads the settings and builds the meshes, StartEmitter scatters the
// births, and UpdateEmitter then ages, places, sorts and writes the quads for the given clock.
// Ages are in milliseconds, and a negative age means not born yet, a rule shared by the spawning,
// counting and writing steps. Position, colour and size are computed directly from the age, so no
// step builds on the previous frame's result. Trails reuse the same formulas at earlier ages of
// their particle.
constexpr float kTwoPi = 6.2831855f;
// Divided by 6 indices per quad this allows 10922 quads, whose 43688 vertices can still be
// numbered with 16-bit indices.
constexpr int kMaxIndices = 65535;

// A fresh (rand() % 10000) x 0.0001 each call, in the order the formulas use them.
float R() { return static_cast<float>(std::rand() % 10000) * 0.0001f; }

Vector3 Normalized(const Vector3& v) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector becomes straight up, so a file with direction 0 0 0 still yields a usable unit
    // direction. The test also catches a length that is not a number.
    return l > 0 ? Vector3{v.x / l, v.y / l, v.z / l} : Vector3{0, 1, 0};
}

bool ReadFloat(TextLines& lines, float& value, const char* what) {
    std::string line;
    if (!lines.Expect(line, what) || !ParseFloats(line, &value, 1)) return lines.Fail(std::string(what) + " is a finite number");
    return true;
}

bool ReadColour(TextLines& lines, Color& c, const char* what) {
    std::string line;
    float v[4];
    if (!lines.Expect(line, what) || !ParseFloats(line, v, 4)) return lines.Fail(std::string(what) + " is four numbers r g b a");
    c = {v[0], v[1], v[2], v[3]};
    return true;
}

// Takes the pointer by reference and clears it, so a second call does nothing.
void ReleaseMesh(Mesh*& mesh) {
    if (mesh && g_resourceManager) g_resourceManager->ReleaseResource(mesh);
    mesh = nullptr;
}

} // namespace

// Takes over the material in all cases: on success the mesh owns it, and on failure it is released
// here, so the caller must not release it again. On failure `error` holds the reason.
Mesh* CreateQuadMesh(const char* name, Material* material, int quads, std::string& error) {
    const VertexDecl* decl = material && material->effect ? material->effect->declaration : nullptr;
    // The writer in UpdateEmitter uses a fixed layout of 12 bytes of position, 8 of texture
    // coordinate and 4 of colour, so an effect with another stride is turned down before a mesh is
    // made.
    auto* mesh = decl && decl->stride == ParticleSystem::kVertexBytes
                     ? static_cast<Mesh*>(g_resourceManager->CreateNamedResource(name, ResMesh, false))
                     : nullptr;
    if (!mesh) {
        error = "the material's effect does not draw the 24-byte particle layout";
        g_resourceManager->ReleaseResource(material); // the mesh would have owned it
        return nullptr;
    }
    mesh->material = material;
    const std::string base = name;
    mesh->vertexBuffer =
        static_cast<VertexBuffer*>(g_resourceManager->CreateNamedResource((base + "VB").c_str(), ResVertexBuffer, false));
    mesh->indexBuffer =
        static_cast<IndexBuffer*>(g_resourceManager->CreateNamedResource((base + "IB").c_str(), ResIndexBuffer, false));
    bool ok = mesh->vertexBuffer && mesh->indexBuffer;
    if (ok) {
        // The counts size the buffers for the largest case: 100 quads need 400 vertices and 600
        // indices. Later the same fields tell how much of the buffers is filled.
        mesh->vertexBuffer->count = 4 * quads;
        mesh->indexBuffer->count = 6 * quads;
        ok = BuildVertexBuffer(*mesh->vertexBuffer, *decl, true) && BuildIndexBuffer(*mesh->indexBuffer, true);
        mesh->vertexBuffer->count = mesh->indexBuffer->count = 0; // nothing to draw until an update
    }
    if (!ok) {
        error = "the device refused the particle buffers";
        g_resourceManager->ReleaseResource(mesh); // releases the material and buffers with it
        return nullptr;
    }
    return mesh;
}

ParticleSystem::~ParticleSystem() {
    ReleaseMesh(particleMesh);
    ReleaseMesh(trailMesh);
}

// Reads the lines in a fixed order, where some are present only if an earlier flag or name calls
// for them. Once `ok` is false the remaining reads are short-circuited, while the arithmetic
// between them still runs on values that are then discarded. Meshes are created only after the
// whole file has been read.
bool ParticleSystem::LoadParticles(const char* fileName) {
    IFile* file = fileName ? g_fileSystem->Open(fileName, FileRead) : nullptr;
    if (!file) return false;
    TextLines lines(*file, fileName);
    std::string line, particleMaterial, trailMaterial;
    bool ok = lines.Expect(line, "the kind");
    // Any word other than fire or spark counts as smoke.
    kind = line == "fire" ? Fire : line == "spark" ? Spark : Smoke;
    ok = ok && lines.ReadVector(offset, "the offset") && lines.ReadVector(direction, "the direction");
    direction = Normalized(direction);
    ok = ok && lines.Expect(line, "the skeleton");
    if (ok && line != "none") {
        // Only looks the skeleton up and doesn't load it, so the model that uses the bone has to
        // load it first.
        const auto* skeleton = static_cast<const Skeleton*>(g_resourceManager->FindResource(line.c_str(), ResSkeleton));
        if (!skeleton) ok = lines.Fail("skeleton " + line + " is not loaded");
        ok = ok && lines.Expect(line, "the bone");
        if (ok) bone = skeleton->FindBone(line);
        if (ok && bone < 0) ok = lines.Fail("bone " + line + " is not in the skeleton");
    }
    ok = ok && lines.ReadCount(count, 1, kMaxIndices / 6, "the particle count") &&
         lines.Expect(particleMaterial, "the particle material");
    float seconds = 0, spread = 0, fadeIn = 0, fadeOut = 0;
    ok = ok && ReadFloat(lines, seconds, "the lifetime") && ReadFloat(lines, spread, "the spawn spread") &&
         lines.ReadCount(cycleLimit, 0, 1 << 30, "the cycle limit") && ReadColour(lines, startColor, "the start colour") &&
         ReadColour(lines, endColor, "the end colour") && ReadFloat(lines, fadeIn, "the fade-in fraction") &&
         ReadFloat(lines, fadeOut, "the fade-out fraction");
    lifetime = seconds * 1000;
    spawnSpread = spread * 1000;
    // Written as a negated comparison so that a value that is not a number fails too. The lifetime
    // is a divisor for the rates below and for the cycle count in UpdateEmitter.
    if (ok && !(lifetime >= 1)) ok = lines.Fail("the lifetime must be at least a millisecond (0.001)");
    // Fractions become ages: with a lifetime of 2000 ms, a fade-in of 0.1 ends at 200 and a
    // fade-out of 0.25 starts at 1500.
    fadeInEnd = fadeIn * lifetime;
    fadeOutStart = (1 - fadeOut) * lifetime;
    int flag = 0;
    ok = ok && lines.ReadCount(flag, INT32_MIN, INT32_MAX, "the no-gravity flag");
    noGravity = flag != 0;
    if (ok && !noGravity) {
        ok = lines.ReadVector(gravity, "the gravity");
        gravity = {gravity.x * 0.001f, gravity.y * 0.001f, gravity.z * 0.001f};
    }
    ok = ok && lines.ReadCount(flag, INT32_MIN, INT32_MAX, "the shaped flag");
    shaped = flag != 0;
    if (ok && shaped) {
        ok = lines.Expect(line, "the shape");
        // An unknown shape name is read as a cube, and the shape decides how many numbers follow:
        // three sizes, a height and a radius, or a radius alone.
        shape = line == "cylinder" ? Cylinder : line == "sphere" ? Sphere : Cube;
        if (ok && shape == Cube)
            ok = ReadFloat(lines, sizeX, "sizeX") && ReadFloat(lines, sizeY, "sizeY") && ReadFloat(lines, sizeZ, "sizeZ");
        else if (ok && shape == Cylinder) ok = ReadFloat(lines, sizeY, "the height") && ReadFloat(lines, radius, "the radius");
        else if (ok) ok = ReadFloat(lines, radius, "the radius");
    }
    float angle = 0, speedEnd = 0, widthEnd = 0, heightEnd = 0;
    ok = ok && ReadFloat(lines, angle, "the spread angle") && ReadFloat(lines, speedStart, "the start speed") &&
         ReadFloat(lines, speedEnd, "the end speed") && ReadFloat(lines, widthStart, "the start width") &&
         ReadFloat(lines, widthEnd, "the end width") && ReadFloat(lines, heightStart, "the start height") &&
         ReadFloat(lines, heightEnd, "the end height");
    // Stored as the tangent of an angle in degrees, so 45 gives about 1. Zero is also the signal
    // for Spawn to use the fixed direction instead of a cone.
    spreadTan = angle == 0 ? 0 : std::tan(angle * 0.017453292f);
    if (!std::isfinite(spreadTan)) spreadTan = 0;
    speedRate = (speedEnd - speedStart) / lifetime;
    speedStart *= 0.001f;
    // Change per millisecond: growing from 1 to 3 over 2000 ms gives 0.001.
    widthRate = (widthEnd - widthStart) / lifetime;
    heightRate = (heightEnd - heightStart) / lifetime;
    ok = ok && lines.ReadCount(flag, INT32_MIN, INT32_MAX, "the trails flag");
    trails = flag != 0;
    if (ok && trails) {
        float interval = 0;
        ok = lines.Expect(trailMaterial, "the trail material") &&
             lines.ReadCount(trailPoints, 1, kMaxIndices / 6 / count, "the trail points") &&
             ReadFloat(lines, interval, "the trail interval");
        trailInterval = interval * 1000;
    }
    g_fileSystem->Close(file);
    if (!ok) return false;

    std::string error;
    auto* material = static_cast<Material*>(g_resourceManager->CreateResource(particleMaterial.c_str(), ResMaterial, true));
    particleMesh = material ? CreateQuadMesh("ParticleMesh", material, count, error) : nullptr;
    if (!material) error = "material " + particleMaterial + " cannot be loaded";
    if (particleMesh && trails) {
        auto* trailMat = static_cast<Material*>(g_resourceManager->CreateResource(trailMaterial.c_str(), ResMaterial, false));
        trailMesh = trailMat ? CreateQuadMesh("TrailsMesh", trailMat, count * trailPoints, error) : nullptr;
        if (!trailMat) error = "material " + trailMaterial + " cannot be loaded";
    }
    // A particle mesh that was already made stays in its member when the trail fails, and the
    // destructor releases it.
    if (!particleMesh || (trails && !trailMesh)) {
        if (g_engine) g_engine->Warning("%s: %s\n", fileName, error.c_str());
        return false;
    }
    particles.assign(static_cast<size_t>(count), Particle{});
    order.assign(static_cast<size_t>(count), 0);
    if (trails) {
        trailArray.assign(static_cast<size_t>(count) * static_cast<size_t>(trailPoints), Particle{});
        // Gives each particle its own run of the shared trail array: with 5 points, particle 3
        // owns cells 15 to 19. Respawning leaves this index alone.
        for (int i = 0; i < count; ++i)
            particles[static_cast<size_t>(i)].firstTrail = i * trailPoints;
    }
    return true;
}

// Sets only the start position and direction; the age is the caller's business. The start is
// stored in world space, so a particle already in flight doesn't follow the emitter when it moves.
void ParticleSystem::Spawn(Particle& p, const Matrix4& emitter) {
    Vector3 s;
    if (shaped) {
        if (shape == Cube) {
            // The box is centred in x and z but rises from y = 0: a sizeX of 2 gives x from -1 up
            // to just under 1.
            s.x = -sizeX / 2 + R() * sizeX;
            s.y = R() * sizeY;
            s.z = -sizeZ / 2 + R() * sizeZ;
        } else if (shape == Cylinder) {
            const float theta = R() * kTwoPi, rho = R() * radius, h = R() * sizeY;
            s = {std::cos(theta) * rho, h, std::sin(theta) * rho};
        } else {
            const float rho = R() * radius, theta = R() * kTwoPi, phi = R() * kTwoPi - 3.1415927f;
            s = {std::cos(theta) * rho, std::sin(phi) * rho, std::sin(theta) * rho};
        }
    }
    // The offset is added before the transform, so it turns and moves with the emitter.
    p.spawnPosition = TransformPoint({s.x + offset.x, s.y + offset.y, s.z + offset.z}, emitter);
    if (spreadTan != 0) {
        const float theta = R() * kTwoPi, k = R() * spreadTan;
        // Tilts an upward vector sideways by less than the tangent, which makes a cone around +Y;
        // the file's direction plays no part in this branch. With a tangent of 1 the tilt stays
        // below 45 degrees.
        p.direction = Normalized({std::cos(theta) * k, 1, std::sin(theta) * k});
    } else {
        p.direction = direction;
    }
}

// Stopping only clears the flag. Starting, even while running, spawns all particles again and
// resets the time and the cycles.
void ParticleSystem::StartEmitter(bool start, const Matrix4& emitter) {
    if (!start) {
        on = false;
        return;
    }
    for (Particle& p : particles) {
        // Spreads the births over the spawn spread: with 1000 ms a draw of 0.25 gives age -750, so
        // that particle appears 750 ms after the start. With a spread of 0 all are born at once.
        p.age = -spawnSpread + R() * spawnSpread;
        Spawn(p, emitter);
    }
    // The first update measures its step from here, so its clock has to be on the engine's time.
    previousClock = g_engine ? g_engine->GetTime() : 0;
    emitterTime = 0;
    cyclesDone = 0;
    on = !particles.empty();
}

// Fades from transparent black to the start colour, holds it, then blends to the end colour. With
// a fade-in end of 500, age 125 gives a quarter of the start colour. The fade-in is tested first
// and so wins if the two spans overlap, and the conditions inside avoid dividing by a span of zero
// length.
uint32_t ParticleSystem::ColourAt(float a) const {
    Color c = startColor;
    if (a <= fadeInEnd) c = Vector4Lerp(Color{0, 0, 0, 0}, startColor, fadeInEnd > 0 ? a / fadeInEnd : 1.0f);
    else if (a >= fadeOutStart)
        c = Vector4Lerp(startColor, endColor, lifetime > fadeOutStart ? (a - fadeOutStart) / (lifetime - fadeOutStart) : 1.0f);
    return PackColor(c);
}

// Start, plus speed times age, plus half the acceleration times age squared, always measured from
// the spawn. A long frame therefore lands on the same place as many short ones.
Vector3 ParticleSystem::PositionAt(const Particle& p, float a) const {
    const float k = 0.5f * a * a;
    return {p.spawnPosition.x + speedStart * a * p.direction.x + k * (gravity.x + speedRate * p.direction.x),
            p.spawnPosition.y + speedStart * a * p.direction.y + k * (gravity.y + speedRate * p.direction.y),
            p.spawnPosition.z + speedStart * a * p.direction.z + k * (gravity.z + speedRate * p.direction.z)};
}

// Colour, position (world for trail points, view for particles) and half sizes at an age.
void ParticleSystem::Shade(Particle& p, float age, bool world, const Matrix4& view) {
    p.colour = ColourAt(age);
    // Computed before the store below, which for trail points overwrites the very spawn position
    // that PositionAt reads.
    const Vector3 position = PositionAt(p, age);
    (world ? p.spawnPosition : p.viewPosition) = world ? position : TransformPoint(position, view);
    p.halfWidth = (widthStart + age * widthRate) * 0.5f;
    p.halfHeight = (heightStart + age * heightRate) * 0.5f;
}

// Returns false when the emitter is off, has no mesh, gets an unusable clock or has just finished
// its last cycle; the buffers are written only on the path that returns true.
bool ParticleSystem::UpdateEmitter(float clock, const Matrix4& emitter, const Matrix4& view) {
    if (!on || !particleMesh) return false;
    const float dt = clock - previousClock;
    previousClock = clock;
    // A step that is not finite is dropped before it can reach the ages, which would carry it on
    // from frame to frame.
    if (!std::isfinite(dt)) return false;
    emitterTime += dt;
    if (emitterTime >= lifetime) {
        // Whole cycles at once: a long pause (or a short lifetime) costs one division, not a loop.
        const double cycles = std::floor(static_cast<double>(emitterTime) / lifetime);
        // With a lifetime of 2000 and 5000 ms elapsed, two cycles are over and 1000 ms remain; a
        // limit of 2 ends the emitter here, a limit of 3 lets it go on. The sum is compared as a
        // double, so the cast to int below only sees a number under the limit.
        if (cyclesDone + cycles >= static_cast<double>(cycleLimit)) {
            cyclesDone = cycleLimit;
            on = false;
            return false;
        }
        cyclesDone += static_cast<int>(cycles);
        emitterTime = static_cast<float>(static_cast<double>(emitterTime) - cycles * lifetime);
        if (emitterTime < 0 || emitterTime >= lifetime) emitterTime = 0; // rounding at the cycle's edge
    }
    // The depth of the emitter's own origin, one value for the whole system, apart from the depths
    // of the particles sorted below.
    emitterDepth = TransformPoint(offset, Matrix4Multiply(emitter, view)).z;
    for (Particle& p : particles) {
        p.age += dt;
        if (p.age >= lifetime) {
            // The surplus is kept so that the births stay staggered: at a lifetime of 2000, an age
            // of 2300 becomes 300 in the new life.
            p.age = std::fmod(p.age, lifetime);
            Spawn(p, emitter);
        }
        if (p.age < 0) continue;
        // A trail point keeps its own spawn cell as its world position; the particle's spawn stays put.
        const Vector3 spawn = p.spawnPosition;
        Shade(p, p.age, false, view);
        p.spawnPosition = spawn;
        for (int k = 0; trails && k < trailPoints; ++k) {
            Particle& t = trailArray[static_cast<size_t>(p.firstTrail + k)];
            // Point k trails its particle by k + 1 intervals. With an interval of 100 and a
            // particle age of 250, the points have ages 150, 50, -50 and -150: the third is raised
            // to 0 and sits at the spawn, the fourth is unborn.
            float age = p.age - trailInterval * static_cast<float>(k + 1);
            if (age < -trailInterval) {
                t.age = age; // not born yet: the rest of the point stays as it is
                continue;
            }
            // A point within one interval of its birth starts at the particle's spawn, and counts as born.
            if (age < 0) age = 0;
            t.age = age;
            t.spawnPosition = spawn;
            t.direction = p.direction;
            Shade(t, age, true, view); // the point's cell now holds its world position
        }
    }
    // Back to front: by view depth, equal depths in particle order (a stable order without the stable sort's
    // buffer); a depth that is not a number sorts last.
    for (int i = 0; i < count; ++i)
        order[static_cast<size_t>(i)] = i;
    // Comparisons with a value that is not a number are all false, which would break the
    // consistent ordering std::sort relies on; infinity keeps it valid.
    auto depth = [&](int i) {
        const float z = particles[static_cast<size_t>(i)].viewPosition.z;
        return std::isnan(z) ? std::numeric_limits<float>::infinity() : z;
    };
    // Sorts indices and leaves the particles in place. Unborn particles are sorted along with the
    // rest and skipped when the quads are written.
    std::sort(order.begin(), order.begin() + count, [&](int a, int b) {
        const float za = depth(a), zb = depth(b);
        return za < zb || (za == zb && a < b);
    });

    // The quads, written straight into the dynamic buffers.
    // `capacity` is the number of live quads, counted first, so that only they are locked and uploaded.
    auto writeQuads = [](Mesh& mesh, int capacity, auto&& produce) {
        VertexBuffer& vb = *mesh.vertexBuffer;
        IndexBuffer& ib = *mesh.indexBuffer;
        // With nothing alive the counts are cleared and no lock is made, so quads of an earlier
        // frame aren't left to be drawn.
        if (capacity <= 0) {
            vb.count = ib.count = 0;
            return 0;
        }
        // Every frame writes the quads anew from the start, so nothing past them needs keeping.
        auto* vertices =
            static_cast<uint8_t*>(g_renderer->LockVertexBuffer(vb.handle, 0, 4 * capacity * kVertexBytes, kLockDiscard));
        auto* indices = static_cast<uint16_t*>(g_renderer->LockIndexBuffer(ib.handle, 0, 6 * capacity * 2, kLockDiscard));
        int quads = 0;
        // Needs both locks. If one fails, nothing is produced, the other is still unlocked below,
        // and both counts come out as 0.
        if (vertices && indices) {
            auto emit = [&](const Vector3 corners[4], const uint32_t colours[4]) {
                // Keeps the writes inside the locked range even if `produce` offers more quads
                // than were counted.
                if (quads >= capacity) return;
                static const float kUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                for (int v = 0; v < 4; ++v) {
                    uint8_t* at = vertices + (static_cast<size_t>(quads) * 4 + static_cast<size_t>(v)) * kVertexBytes;
                    std::memcpy(at, &corners[v], 12);
                    std::memcpy(at + 12, kUv[v], 8);
                    std::memcpy(at + 20, &colours[v], 4);
                }
                // Indices count from the start of the buffer, four vertices per quad: the third
                // quad gets 8, 11, 9, 9, 11, 10.
                const uint16_t b = static_cast<uint16_t>(4 * quads);
                const uint16_t quadIndices[6] = {b,
                                                 static_cast<uint16_t>(b + 3),
                                                 static_cast<uint16_t>(b + 1),
                                                 static_cast<uint16_t>(b + 1),
                                                 static_cast<uint16_t>(b + 3),
                                                 static_cast<uint16_t>(b + 2)};
                std::memcpy(indices + 6 * quads, quadIndices, sizeof quadIndices);
                ++quads;
            };
            produce(emit);
        }
        if (vertices) g_renderer->UnlockVertexBuffer(vb.handle);
        if (indices) g_renderer->UnlockIndexBuffer(ib.handle);
        vb.count = 4 * quads;
        ib.count = 6 * quads;
        return quads;
    };
    // Has to use the same birth test as the loop that writes the quads, since the result sets the
    // size of the lock.
    const int liveQuads = static_cast<int>(
        std::count_if(particles.begin(), particles.begin() + count, [](const Particle& p) { return p.age >= 0; }));
    m_quads = writeQuads(*particleMesh, liveQuads, [&](auto&& emit) {
        for (int i : order) {
            const Particle& p = particles[static_cast<size_t>(i)];
            if (p.age < 0) continue;
            const Vector3& c = p.viewPosition;
            // The centre is already in view space, so offsets along x and y alone make the quad
            // face the camera.
            const Vector3 corners[4] = {{c.x - p.halfWidth, c.y + p.halfHeight, c.z},
                                        {c.x + p.halfWidth, c.y + p.halfHeight, c.z},
                                        {c.x + p.halfWidth, c.y - p.halfHeight, c.z},
                                        {c.x - p.halfWidth, c.y - p.halfHeight, c.z}};
            const uint32_t colours[4] = {p.colour, p.colour, p.colour, p.colour};
            emit(corners, colours);
        }
    });
    if (trails && trailMesh) {
        // A particle's trail is a segment between each two born points, up to its first unborn one.
        int trailQuads = 0;
        for (const Particle& p : particles) {
            // A segment needs two points, so a particle whose second point is unborn adds none.
            if (trailPoints <= 1 || trailArray[static_cast<size_t>(p.firstTrail + 1)].age < 0) continue;
            for (int k = 0; k + 1 < trailPoints; ++k) {
                ++trailQuads;
                // Looks one point ahead, because segment k + 1 would end at point k + 2. Ages 150,
                // 50, 0 and -150 give two segments: the break comes at k = 1.
                if (k + 2 < trailPoints && trailArray[static_cast<size_t>(p.firstTrail + k + 2)].age < 0) break;
            }
        }
        // The loop inside repeats the counting loop's conditions; change one and the other must
        // follow, or segments are cut off or the lock is larger than needed.
        m_trailQuads = writeQuads(*trailMesh, trailQuads, [&](auto&& emit) {
            for (const Particle& p : particles) {
                if (trailPoints <= 1 || trailArray[static_cast<size_t>(p.firstTrail + 1)].age < 0) continue;
                for (int k = 0; k + 1 < trailPoints; ++k) {
                    const Particle& a = trailArray[static_cast<size_t>(p.firstTrail + k)];
                    const Particle& b = trailArray[static_cast<size_t>(p.firstTrail + k + 1)];
                    const Vector3 va = TransformPoint(a.spawnPosition, view), vb = TransformPoint(b.spawnPosition, view);
                    // Orders the two ends by view x, so the quad's left corners stay on the left
                    // whichever way the particle flies. Otherwise the half widths would point
                    // inwards and the triangles would turn over.
                    const bool aLeft = va.x <= vb.x;
                    const Particle& l = aLeft ? a : b;
                    const Particle& r = aLeft ? b : a;
                    const Vector3& vl = aLeft ? va : vb;
                    const Vector3& vr = aLeft ? vb : va;
                    const Vector3 corners[4] = {{vl.x - l.halfWidth, vl.y + l.halfHeight, vl.z},
                                                {vr.x + r.halfWidth, vr.y + r.halfHeight, vr.z},
                                                {vr.x + r.halfWidth, vr.y - r.halfHeight, vr.z},
                                                {vl.x - l.halfWidth, vl.y - l.halfHeight, vl.z}};
                    // Follows the corner order, left, right, right, left, so each end keeps its
                    // own colour and the fade runs along the segment.
                    const uint32_t colours[4] = {l.colour, r.colour, r.colour, l.colour};
                    emit(corners, colours);
                    if (k + 2 < trailPoints && trailArray[static_cast<size_t>(p.firstTrail + k + 2)].age < 0) break;
                }
            }
        });
    }
    return true;
}

// Either mesh may be null, as when the system has no trails. The quads need no saving, since a
// running emitter writes them anew with its next update.
void ParticleSystem::OnDeviceLost() {
    for (Mesh* mesh : {particleMesh, trailMesh})
        if (mesh) {
            if (mesh->vertexBuffer) mesh->vertexBuffer->OnDeviceLost();
            if (mesh->indexBuffer) mesh->indexBuffer->OnDeviceLost();
        }
}

void ParticleSystem::OnDeviceRestore() {
    for (Mesh* mesh : {particleMesh, trailMesh})
        if (mesh) {
            if (mesh->vertexBuffer) mesh->vertexBuffer->OnDeviceRestore();
            if (mesh->indexBuffer) mesh->indexBuffer->OnDeviceRestore();
        }
}

} // namespace th
