// The game's models, built from primitives listed in short descriptions (assets/models/*.txt): boxes,
// bevelled boxes, cylinders, cones, tori, wedges and extruded outlines, painted with swatches of one shared
// texture atlas. Writes the model definition, its meshes, shadow hull, skeleton, clips and particle emitters
// in the game's text formats, plus the shared effects and materials they use. Deterministic.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "UiTextures.h"

namespace th::assetgen {

using FileList = std::vector<std::pair<std::string, std::string>>; // relative path ('/' separated), bytes

// One swatch of the atlas: a named cell of 32 x 32 pixels drawn in a pattern from one or two colours.
struct Swatch {
    std::string name, pattern;
    Rgba a, b;
    int cell = 0;
    bool glow = false; // drawn full bright by the lamp material, so the glow chain picks it up
};

struct Palette {
    std::vector<Swatch> swatches;
    const Swatch* Find(const std::string& name) const;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

struct Primitive {
    std::string shape; // box, bevel, cyl, cone, torus, wedge, prism
    const Swatch* swatch = nullptr;
    std::string bone;           // empty: the model itself
    std::vector<float> numbers; // the shape's numbers, in the description's order
    int segments = 12;
    char axis = 'y';
    int line = 0;
};

struct Bone {
    std::string name, parent;
    Vec3 pivot; // in model space
};

// A clip moves or turns one bone over its frames: "move" is a stroke out and back (a half sine), "spin" whole
// turns about the bone's pivot, "swing" a sideways sweep out and back.
struct Clip {
    std::string name, bone, motion;
    int frames = 31;
    Vec3 amount;
};

struct Emitter {
    std::string name, kind; // kind: smoke, fire, spark, paint, mist
    Vec3 at;
    std::string bone;
};

struct ModelRecipe {
    std::string name, size; // size: small, big, item
    std::string kind;       // the editor's kind keyword for map entities, empty for items
    std::vector<Bone> bones;
    std::vector<Primitive> primitives;
    std::vector<std::pair<Vec3, Vec3>> shadows; // hull boxes
    std::vector<Clip> clips;
    std::vector<Emitter> emitters;
};

// "swatch NAME PATTERN COLOUR [COLOUR]"; false with "FILE:LINE: reason" at the first bad line.
bool ReadPalette(const std::string& text, const std::string& fileName, Palette& palette, std::string& error);
// The patterns: plain, panel, belt, stripe, hazard, arrow, grille, tread, glow.
bool IsSwatchPattern(const std::string& pattern);
// The 256 x 256 atlas, top row first.
std::vector<Rgba> DrawAtlas(const Palette& palette);

bool ReadModelDescription(const std::string& text, const std::string& fileName, const Palette& palette, ModelRecipe& model,
                          std::string& error);

// A model's files under "Entity/NAME/": NAME.mdl, meshes, shadow hull, skeleton, clips, emitters, and the
// editor's descriptor NAME.ent for map entities.
FileList ModelFiles(const ModelRecipe& model);
// The model's bounds as written on its second and third lines.
std::pair<Vec3, Vec3> ModelBounds(const ModelRecipe& model);
// The shadow hull file of an axis box named `name`: 8 corners, 12 faces, the 18 edges between them.
std::string HullFile(const std::string& name, Vec3 lo, Vec3 hi);
// One triangle of a model at rest, in model space, with its atlas coordinates (v up, as the mesh files store them).
struct ModelTriangle {
    Vec3 p[3], n[3];
    float u[3], v[3];
    bool glow = false;
};
std::vector<ModelTriangle> ModelTriangles(const ModelRecipe& model);

// The effects, declarations, materials and textures every model shares, under "Effect/", with the atlas.
FileList SharedModelFiles(const Palette& palette);
// The assembly's status icons "UIFiles/Icon000.tga" ... "Icon011.tga" (which of motor, body and misc it holds),
// the items' pictures for the help panels, "UIFiles/ItemCrucible.tga" ... "ItemRedcar.tga", and the rule
// cards' pictures, "UIFiles/RuleClock.tga" ... "RuleDestroyed.tga".
FileList AssemblyIcons(const Palette& palette);

} // namespace th::assetgen
