// The menus' backdrop: an official mission, played by the turn-point strategy, seen through the menus and
// the mission lists under a camera that circles it slowly. It has no mode, no clock on show, no sound, no
// help cards and no records; it stands still when nobody looks (after a minute without input, while the
// window is hidden or not focused, and at the lowest effect setting), and is taken down when a mission or
// the editor opens.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/IEngine.h"
#include "core/ISystem.h"
#include "fs/IFileSystem.h"
#include "game/session/CGame.h"
#include "game/session/Records.h"
#include "render/post/RenderConfig.h"

namespace th {

bool CGame::IsBackdropLive() {
    if (!m_backdrop.running || m_state != GamePaused || m_mode != GameModeNone) return false;
    if (g_renderConfig && g_renderConfig->GetSettings().effect <= 0) return false; // the lowest effects: a still picture
    return g_system && g_system->IsWindowShown() && g_system->IsWindowFocused() &&
           g_system->GetIdleMilliseconds() < kBackdropIdleMs;
}

bool CGame::StartBackdrop() {
    std::vector<std::string> names;
    if (IFileList* files = g_fileSystem->ListDirectory(kOfficialMapFolder, kMapExtension)) {
        for (int i = 0; i < files->GetCount(); ++i)
            if (const char* entry = files->GetEntry(i)) names.emplace_back(entry);
        g_fileSystem->FreeList(files);
    }
    // Another mission than the last one, when there is another.
    if (names.size() > 1) std::erase_if(names, [&](const std::string& n) { return th::MissionName(n) == m_backdrop.mission; });
    if (names.empty()) return false;
    const uint32_t pick = static_cast<uint32_t>(g_system ? g_system->GetCounter() : 0) ^ m_runSeed;
    const std::string file = names[pick % names.size()];
    const std::string path = std::string(kOfficialMapFolder) + "\\" + file;

    IFile* map = g_fileSystem->Open(path.c_str(), FileRead);
    if (!map) return false;
    MapHeader header;
    int timeLimit = 0;
    bool loaded = ReadMapHeader(*map, header) && TimeLimitSeconds(header.timeLimitMinutes, timeLimit);
    ClearFactory(true);
    std::string error;
    for (int i = 0; loaded && i < header.entityCount; ++i)
        loaded = AddMapEntity(*map, error);
    g_fileSystem->Close(map);
    // Running before the line is built: its machines then get no sound sources.
    m_backdrop.running = true;
    m_backdrop.finished = false;
    m_backdrop.mission = th::MissionName(file);
    m_carTarget = header.carTarget;
    m_timeLimit = timeLimit;
    if (loaded) loaded = m_line.Build(m_entities, error) && m_line.Link();
    if (!loaded) {
        g_engine->Warning("The menus' backdrop cannot show %s%s%s", path.c_str(), error.empty() ? "\n" : ": ", error.c_str());
        StopBackdrop();
        return false;
    }
    for (int i = 0; i < m_line.startCount; ++i)
        m_line.startNodes[i]->ResetEmission();
    BeginRun();

    FrameMap();
    m_backdrop.target = *m_camera->GetTarget();
    const Vector3 eye = *m_camera->GetEye();
    // A little nearer than the whole map: the factory fills the screen behind the menus.
    m_backdrop.offset = {(eye.x - m_backdrop.target.x) * 0.8f, (eye.y - m_backdrop.target.y) * 0.8f,
                         (eye.z - m_backdrop.target.z) * 0.8f};
    m_backdrop.angle = static_cast<float>(pick % 628) / 100.0f;
    PlaceBackdropCamera();
    // Parts already on their way when it comes into view.
    for (int t = 0; t < kBackdropWarmUpMs && !m_backdrop.finished; t += kSimStepMs)
        SimulationStep();
    return true;
}

void CGame::PlaceBackdropCamera() {
    if (!m_camera) return;
    const float c = std::cos(m_backdrop.angle), s = std::sin(m_backdrop.angle);
    const Vector3& o = m_backdrop.offset;
    // Seen from this angle, the eye is (dx, o.y, dz) from the factory's middle; eye and target both move to
    // the left of the view so that the factory sits to the right of the menu's buttons.
    const float dx = o.x * c - o.z * s, dz = o.x * s + o.z * c;
    const float across = std::sqrt(dx * dx + dz * dz);
    const float shift = across > 0 ? 0.14f * std::sqrt(across * across + o.y * o.y) / across : 0;
    const Vector3 t{m_backdrop.target.x - dz * shift, m_backdrop.target.y, m_backdrop.target.z + dx * shift};
    m_camera->SetEye({t.x + dx, t.y + o.y, t.z + dz});
    m_camera->SetTarget(t);
}

void CGame::UpdateBackdrop(float time) {
    if (!m_backdrop.enabled || m_backdrop.failed || m_state != GamePaused || m_mode != GameModeNone) return;
    if (!m_backdrop.running) {
        if (!StartBackdrop()) m_backdrop.failed = true; // the menus stay plain rather than retry every frame
        m_backdrop.lastTime = time;
        return;
    }
    const float elapsed = std::clamp(time - m_backdrop.lastTime, 0.0f, kMaxFrameMs);
    m_backdrop.lastTime = time;
    if (!IsBackdropLive()) return;
    m_backdrop.angle = std::fmod(m_backdrop.angle + elapsed / kBackdropOrbitMs * 2 * std::numbers::pi_v<float>,
                                 2 * std::numbers::pi_v<float>);
    PlaceBackdropCamera();
    m_stepBudget += elapsed;
    while (m_stepBudget >= kSimStepMs && !m_backdrop.finished) {
        m_stepBudget -= kSimStepMs;
        SimulationStep();
    }
    if (m_backdrop.finished || m_gameTime >= kBackdropRunMs) StopBackdrop(); // the next frame starts another
}

void CGame::StopBackdrop() {
    if (!m_backdrop.running) return;
    ClearFactory(false);
    m_backdrop.running = m_backdrop.finished = false;
    if (m_camera) {
        m_camera->Reset();
        m_camera->SetEye({0, 400, std::tan(40 * std::numbers::pi_v<float> / 180) * 400 * 0.70710677f});
        m_camera->SetTarget({0, 0, 0});
    }
}

} // namespace th
