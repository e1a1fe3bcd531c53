// Particle systems: the named emitters of a model (smoke, fire, sparks). Loaded from a particle file,
// started and stopped by the model, advanced and rebuilt every frame while on, drawn as view-aligned quads
// (and optional ribbon trails). Motion is closed-form in each particle's age.
#pragma once

#include <string>
#include <vector>

#include "core/math/MathTypes.h"

namespace th {

class Mesh;
class Material;

class ParticleSystem {
public:
    enum Kind { Smoke = 0, Fire = 1, Spark = 2 };
    enum Shape { Cube = 0, Cylinder = 1, Sphere = 2 };
    static constexpr int kVertexBytes = 24; // x y z, u v, ARGB

    struct Particle {
        float halfWidth = 0, halfHeight = 0;
        Vector3 spawnPosition, viewPosition, direction;
        uint32_t colour = 0;
        float age = 0;
        int32_t firstTrail = 0; // index of this particle's first point in the trail array
    };

    ParticleSystem() = default;
    ~ParticleSystem();
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // Reads the particle file and makes the meshes; false (with the file and line logged) on any failure.
    bool LoadParticles(const char* fileName);
    // On: every particle re-seeds at the emitter matrix. Off: the particles freeze and are not drawn.
    void StartEmitter(bool on, const Matrix4& emitter);
    // Advances to `clock`, respawns, and rebuilds the buffers; false when the emitter used up its cycles.
    bool UpdateEmitter(float clock, const Matrix4& emitter, const Matrix4& view);
    void OnDeviceLost();
    void OnDeviceRestore();

    bool IsOn() const { return on; }
    // Quads written by the last update (particles and trail segments).
    int ParticleQuads() const { return m_quads; }
    int TrailQuads() const { return m_trailQuads; }
    // The state of a particle at age a (for tests and trails).
    uint32_t ColourAt(float age) const;
    Vector3 PositionAt(const Particle& p, float age) const;

    int32_t kind = Smoke;
    Vector3 offset, direction;
    float emitterDepth = 0;
    int32_t bone = -1;
    Mesh* particleMesh = nullptr;
    std::vector<Particle> particles;
    std::vector<int32_t> order;
    bool on = false;
    int32_t count = 0;
    float previousClock = 0, lifetime = 0, spawnSpread = 0, emitterTime = 0;
    int32_t cycleLimit = 0, cyclesDone = 0;
    Color startColor, endColor;
    float fadeInEnd = 0, fadeOutStart = 0;
    bool noGravity = true;
    Vector3 gravity;
    bool shaped = false;
    int32_t shape = Cube;
    float sizeX = 0, sizeY = 0, sizeZ = 0, radius = 0, spreadTan = 0;
    float speedStart = 0, speedRate = 0, widthStart = 0, widthRate = 0, heightStart = 0, heightRate = 0;
    bool trails = false;
    Mesh* trailMesh = nullptr;
    int32_t trailPoints = 0;
    float trailInterval = 0;
    std::vector<Particle> trailArray; // count x trailPoints points

private:
    void Spawn(Particle& p, const Matrix4& emitter);
    void Shade(Particle& p, float age, bool world, const Matrix4& view);

    int m_quads = 0, m_trailQuads = 0;
};

// Makes a mesh by name with a material and dynamic buffers for `quads` quads of the particle layout. The
// mesh owns the material; on failure (null) the material is released.
Mesh* CreateQuadMesh(const char* name, Material* material, int quads, std::string& error);

} // namespace th
