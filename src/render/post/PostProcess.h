// One full-screen step of the glow chain (detect, blur horizontally, blur vertically, combine).
// Owned by the render configuration, which builds the chain from ".\Effect\PostProcess.txt".
#pragma once

#include "render/RenderTypes.h"

namespace th {

class PostProcess {
public:
    virtual ~PostProcess() = default;

    // Loads the effect and builds the quads for a target of width x height pixels.
    virtual bool Init(const char* effectFile, int width, int height) = 0;
    // True for the step that draws into the frame itself (the combine step).
    virtual bool IsFinal() = 0;
    virtual void Render(TextureHandle source) = 0;
};

} // namespace th
