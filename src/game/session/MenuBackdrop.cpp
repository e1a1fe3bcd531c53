// The menus' backdrop (see MenuBackdrop.h).
#include "game/session/MenuBackdrop.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/IEngine.h"
#include "core/ISystem.h"
#include "fs/IFileSystem.h"
#include "game/maps/MapFile.h"
#include "game/objects/CCameraView.h"
#include "game/objects/GameRandom.h"
#include "game/session/TurnPointLook.h"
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

bool MenuBackdrop::Start(CCameraView* camera, uint32_t pick, TurnPointLook& look, const FrameMap& frame) {
    const std::string path = PickMap(*g_fileSystem, pick);
    if (path.empty()) return false;
    IFile* map = g_fileSystem->Open(path.c_str(), FileRead);
    if (!map) return false;
    MapHeader header;
    int timeLimit = 0;
    bool loaded = ReadMapHeader(*map, header) && TimeLimitSeconds(header.timeLimitMinutes, timeLimit) &&
                  TimeLimitProblem(header.timeLimitMinutes).empty();
    m_run.Clear(true);
    std::string error;
    for (int i = 0; loaded && i < header.entityCount; ++i)
        loaded = m_run.AddMapRecord(*map, error);
    g_fileSystem->Close(map);
    // Running before the line is built: its machines then get no sound sources.
    Begin(path);
    m_run.SetPurpose(RunPurpose::Backdrop);
    m_run.SetGoal(timeLimit, header.carTarget);
    if (loaded) loaded = m_run.BuildLine();
    if (!loaded) {
        g_engine->Warning("The menus' backdrop cannot show %s%s%s", path.c_str(), error.empty() ? "\n" : ": ", error.c_str());
        Stop(camera);
        return false;
    }
    look.DressMerges(m_run.Entities(), m_run.Line());
    look.Clear();
    const uint32_t fresh =
        static_cast<uint32_t>(g_system ? g_system->GetCounter() : 0) ^ static_cast<uint32_t>(g_engine->GetTime() * 1000);
    GameSeed(m_run.Begin(RunPurpose::Backdrop, std::string(), fresh));
    if (camera) {
        frame(m_run.Entities());
        Frame(*camera, pick);
    }
    m_warmUp = kBackdropWarmUpMs;
    WarmUp();
    return true;
}

// Parts already on their way when the backdrop comes into view: the first seconds of its run are stepped at
// once, a slice a frame (at most kBackdropWarmUpSliceMs of processor time), so that the menus never stall
// while a new backdrop starts (its first frames show it catching up).
void MenuBackdrop::WarmUp() {
    const double frequency = g_system ? g_system->GetFrequency() : 0;
    const double start = g_system ? g_system->GetCounter() : 0;
    while (m_warmUp > 0 && !m_finished) {
        m_run.Step(false, *this);
        m_warmUp -= kSimStepMs;
        if (frequency > 0 && (g_system->GetCounter() - start) * 1000.0 / frequency >= kBackdropWarmUpSliceMs) break;
    }
    if (m_finished) m_warmUp = 0;
}

void MenuBackdrop::Update(float time, bool inMenus, CCameraView* camera, uint32_t pick, TurnPointLook& look,
                          const FrameMap& frame) {
    if (!inMenus) return;
    if (Wanted()) {
        if (!Start(camera, pick, look, frame)) Fail();
        Elapse(time, kMaxFrameMs);
        return;
    }
    if (!m_running) return;
    const float elapsed = Elapse(time, kMaxFrameMs);
    if (m_warmUp > 0) {
        WarmUp();
        return;
    }
    if (!Live(inMenus)) return;
    if (camera) Orbit(*camera, elapsed);
    m_run.Timing().Pay(elapsed);
    while (!m_finished && m_run.Timing().TakeStep())
        m_run.Step(false, *this);
    if (m_finished || m_run.Timing().GameTime() >= kBackdropRunMs) Stop(camera); // the next frame starts another
}

void MenuBackdrop::Stop(CCameraView* camera) {
    m_warmUp = 0;
    if (!m_running) return;
    m_run.Clear(false);
    End();
    if (camera) {
        camera->Reset();
        camera->SetEye({0, 400, std::tan(40 * std::numbers::pi_v<float> / 180) * 400 * 0.70710677f});
        camera->SetTarget({0, 0, 0});
    }
}

} // namespace th
