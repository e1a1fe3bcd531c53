// What the session's parts ask of it: the export (AnimationHost; the export itself is AnimationSession's)
// and the editor (EditorHost).
#include "game/session/CGame.h"
#include "ui/Widgets.h"

namespace th {

bool CGame::BestRunOf(int row, Replay& run, std::string& name, std::string& why) { return ReadBestRun(row, run, name, &why); }

bool CGame::MissionOnShow() const { return !m_play.Entities().empty(); }

bool CGame::OpenRun(int row, const Replay& run) {
    if (!OpenMission(row)) return false;
    PlayBack(run);
    return true;
}

void CGame::FrameMapCentredIn(float left, float right, float bottom, float top) {
    ViewRegion region;
    region.left = left, region.right = right, region.bottom = bottom, region.top = top;
    region.centred = true;
    FrameMapIn(region, m_play.Entities());
}

void CGame::HideRunWindows() { m_windows.HideRunWindows(); }

} // namespace th
