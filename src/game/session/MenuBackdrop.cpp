// The menus' backdrop (see MenuBackdrop.h).
#include "game/session/MenuBackdrop.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/ISystem.h"
#include "fs/IFileSystem.h"
#include "game/maps/MapFile.h"
#include "game/objects/CCameraView.h"
#include "render/post/RenderConfig.h"

namespace th {

bool MenuBackdrop::Watched() {
    if (g_renderConfig && g_renderConfig->GetSettings().effect <= 0) return false; // the lowest effects: a still picture
    return g_system && g_system->IsWindowShown() && g_system->IsWindowFocused() &&
           g_system->GetIdleMilliseconds() < kBackdropIdleMs;
}

std::string MenuBackdrop::PickMap(IFileSystem& fs, uint32_t pick) const {
    std::vector<std::string> names;
    if (IFileList* files = fs.ListDirectory(kOfficialMapFolder, kMapExtension)) {
        for (int i = 0; i < files->GetCount(); ++i)
            if (const char* entry = files->GetEntry(i)) names.emplace_back(entry);
        fs.FreeList(files);
    }
    // Another mission than the last one, when there is another.
    if (names.size() > 1) std::erase_if(names, [&](const std::string& n) { return MissionName(n) == m_mission; });
    if (names.empty()) return {};
    return std::string(kOfficialMapFolder) + "\\" + names[pick % names.size()];
}

void MenuBackdrop::Begin(const std::string& path) {
    m_running = true;
    m_finished = false;
    m_mission = MissionName(path.substr(path.rfind('\\') + 1));
}

void MenuBackdrop::Frame(CCameraView& camera, uint32_t pick) {
    m_target = *camera.GetTarget();
    const Vector3 eye = *camera.GetEye();
    // A little farther than the opening view, which fills the whole screen: the factory keeps to the part
    // of the screen right of the menu's buttons.
    m_offset = {(eye.x - m_target.x) * 1.25f, (eye.y - m_target.y) * 1.25f, (eye.z - m_target.z) * 1.25f};
    m_angle = static_cast<float>(pick % 628) / 100.0f;
    PlaceCamera(camera);
}

float MenuBackdrop::Elapse(float time, float maxMs) {
    const float elapsed = std::clamp(time - m_lastTime, 0.0f, maxMs);
    m_lastTime = time;
    return elapsed;
}

void MenuBackdrop::Orbit(CCameraView& camera, float elapsedMs) {
    m_angle = std::fmod(m_angle + elapsedMs / kBackdropOrbitMs * 2 * std::numbers::pi_v<float>, 2 * std::numbers::pi_v<float>);
    PlaceCamera(camera);
}

void MenuBackdrop::PlaceCamera(CCameraView& camera) const {
    const float c = std::cos(m_angle), s = std::sin(m_angle);
    const Vector3& o = m_offset;
    // Seen from this angle, the eye is (dx, o.y, dz) from the factory's middle; eye and target both move to
    // the left of the view so that the factory sits to the right of the menu's buttons.
    const float dx = o.x * c - o.z * s, dz = o.x * s + o.z * c;
    const float across = std::sqrt(dx * dx + dz * dz);
    const float shift = across > 0 ? 0.14f * std::sqrt(across * across + o.y * o.y) / across : 0;
    const Vector3 t{m_target.x - dz * shift, m_target.y, m_target.z + dx * shift};
    camera.SetEye({t.x + dx, t.y + o.y, t.z + dz});
    camera.SetTarget(t);
}

} // namespace th
