// Hands the settings file's values on (see ConfigHandOff.h).
#include "app/ConfigHandOff.h"

#include "game/progress/Settings.h"
#include "render/Renderer.h"
#include "render/post/RenderConfig.h"
#include "sound/ISound.h"

namespace th {

bool HandOnConfig(IFileSystem& fileSystem, Renderer* renderer, RenderConfig* renderConfig, ISound* sound, std::string& error) {
    ConfigValues values;
    // The file is read into a local first, so a failed read returns before the renderer, the
    // render configuration or sound has been touched.
    if (!ReadConfigFile(fileSystem, values)) {
        error = std::string("Can't find file: ") + kConfigPath;
        return false;
    }
    // A renderer that gives no settings object is passed over as well, and the call still returns
    // true.
    if (renderer && renderer->GetVideoSettings()) *renderer->GetVideoSettings() = values.video;
    if (renderConfig) renderConfig->GetSettings() = values.quality;
    if (sound) sound->UseSettings(values.audio);
    return true;
}

} // namespace th
