// What the session's parts ask of it: the player's run while it steps, the export and the editor, each
// answered from the session's state and parts.
#include "game/session/SessionHosts.h"

#include "game/session/CGame.h"

namespace th {

// The state can still be GameWorking while a win is celebrated, so the celebration's end time must
// be 0 as well for the run to move.
bool SessionHosts::Moving() { return m_game.m_state == GameWorking && m_game.m_celebrationEnd == 0; }

void SessionHosts::OnSecond() {
    m_game.ShowClock();
    const FactoryRun& run = m_game.m_parts.play;
    // The survival clock already holds the seconds left; in other modes it holds the seconds
    // played, so with a limit of 120 and a clock of 115 there are 5 left.
    const int left = run.Mode() == GameModeSurvival ? run.Clock() : run.TimeLimit() - run.Clock();
    if (left > 0 && left <= kLastSeconds) m_game.m_parts.sound.PlayTick();
}

void SessionHosts::OnTimeOver() { m_game.TimeOver(); }

void SessionHosts::OnPlayedClick(const ReplayClick& click, int time) {
    // The ring is drawn only for runs paced by frames; a played click in any other run leaves no
    // mark.
    if (PacedByFrames(m_game.m_parts.play.Purpose()))
        m_game.m_parts.animation.RingClick(click.x, click.z, static_cast<float>(time));
}

// A hint stays until its part has passed its turn point (or is gone).
void SessionHosts::OnStepEnd() { m_game.m_parts.hint.Expire(); }

int SessionHosts::RunMode() const { return m_game.m_parts.play.Mode(); }

// Sets the mode on the run itself, whereas SetMode below goes through the session.
void SessionHosts::SetRunMode(int mode) { m_game.m_parts.play.SetMode(mode); }

bool SessionHosts::BestRunOf(int row, Replay& run, std::string& name, std::string& why) {
    return m_game.ReadBestRun(row, run, name, &why);
}

bool SessionHosts::MissionOnShow() const { return !m_game.m_parts.play.Entities().empty(); }

// The mission must be open before its run can be played back; when it does not open, `run` is not
// played and the caller gets false.
bool SessionHosts::OpenRun(int row, const Replay& run) {
    if (!m_game.OpenMission(row)) return false;
    m_game.PlayBack(run);
    return true;
}

void SessionHosts::StopRun() { m_game.StopMission(); }

// Stays true through a celebration as long as the state is GameWorking, unlike Moving.
bool SessionHosts::RunWorking() const { return m_game.m_state == GameWorking; }

bool SessionHosts::Celebrating() const { return m_game.m_celebrationEnd > 0; }

float SessionHosts::CelebrationMs() const { return kCelebrationMs; }

int SessionHosts::RunTimeLimit() const { return m_game.m_parts.play.TimeLimit(); }

// The clock as the run keeps it: seconds left in survival, seconds played otherwise, so a caller
// needs RunMode to make sense of it.
int SessionHosts::ClockSeconds() const { return m_game.m_parts.play.Clock(); }

void SessionHosts::FrameMapCentredIn(float left, float right, float bottom, float top) {
    ViewRegion region;
    region.left = left, region.right = right, region.bottom = bottom, region.top = top;
    region.centred = true;
    m_game.FrameMapIn(region, m_game.m_parts.play.Entities());
}

const ViewRecord* SessionHosts::RunView() { return m_game.GetCameraView(); }

void SessionHosts::DrawRunOverlay(const ViewRecord* camera) { m_game.DrawOverlay(camera); }

void SessionHosts::HideRunWindows() { m_game.m_parts.windows.HideRunWindows(); }

void SessionHosts::SetState(int state) { m_game.SetState(state); }

void SessionHosts::SetMode(int mode) { m_game.SetMode(mode); }

bool SessionHosts::StartTestRun() { return m_game.StartMission(true); }

CCameraView* SessionHosts::GetActiveCamera() { return m_game.GetActiveCamera(); }

void SessionHosts::ShowNotice(const char* message) { m_game.ShowNotice(message); }

void SessionHosts::ForgetResults(const std::string& name) { m_game.ForgetResults(name); }

} // namespace th
