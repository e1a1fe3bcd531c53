// What the session's parts ask of it, answered for them by the session (CGame): the player's run while it
// steps (RunSignals), the export (AnimationHost) and the editor (EditorHost). Each part sees only its own
// interface; CGame holds one of these and hands it on.
#pragma once

#include <string>

#include "game/editor/EditorHost.h"
#include "game/session/export/AnimationHost.h"
#include "game/session/run/FactoryRun.h"

namespace th {

class CGame;

class SessionHosts final : public RunSignals, public AnimationHost, public EditorHost {
public:
    explicit SessionHosts(CGame& game) : m_game(game) {}

    // RunSignals.
    bool Moving() override;
    void OnSecond() override;
    void OnTimeOver() override;
    void OnPlayedClick(const ReplayClick& click, int time) override;
    void OnStepEnd() override;

    // AnimationHost.
    int RunMode() const override;
    void SetRunMode(int mode) override;
    bool BestRunOf(int row, Replay& run, std::string& name, std::string& why) override;
    bool MissionOnShow() const override;
    bool OpenRun(int row, const Replay& run) override;
    void StopRun() override;
    bool RunWorking() const override;
    bool Celebrating() const override;
    float CelebrationMs() const override;
    int RunTimeLimit() const override;
    int ClockSeconds() const override;
    void FrameMapCentredIn(float left, float right, float bottom, float top) override;
    const ViewRecord* RunView() override;
    void DrawRunOverlay(const ViewRecord* camera) override;
    void HideRunWindows() override;

    // EditorHost.
    void SetState(int state) override;
    void SetMode(int mode) override;
    bool StartTestRun() override;
    CCameraView* GetActiveCamera() override;
    void ShowNotice(const char* message) override;
    void ForgetResults(const std::string& name) override;

private:
    CGame& m_game;
};

} // namespace th
