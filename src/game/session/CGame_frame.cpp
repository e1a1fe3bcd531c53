// The game session's frame: the run stepped by the time the frame pays for, what the session answers while
// it steps (RunSignals), the commands the keys drive (KeyInput says which), the pointer and scrolling each
// frame (PointerPick, CameraScroll), the hint asked for, and the minimap's and the overlay's forwards.
#include <algorithm>

#include "core/IConsole.h"
#include "core/IEngine.h"
#include "core/ISystem.h"
#include "game/editor/IGameEdit.h"
#include "game/objects/CCameraView.h"
#include "game/session/CGame.h"
#include "game/strategy/Steering.h"
#include "game/update/UpdateCheck.h"
#include "render/Renderer.h"
#include "render/Screenshot.h"
#include "scene/SceneManager.h"
#include "script/IScript.h"
#include "sound/ISound.h"
#include "ui/IUIManager.h"
#include "ui/Widgets.h"

namespace th {

std::string CGame::ListKeys(const char* listName) { return m_parts.keyInput.FillList(listName); }

bool CGame::CaptureKey(int action) { return m_parts.keyInput.Capture(action); }

void CGame::ResetKeys() { m_parts.keyInput.Reset(); }

void CGame::OnKey(int keyCode, int pressed) {
    const KeyRoute route = m_parts.keyInput.OnKey(keyCode, pressed != 0, m_state, m_parts.animation.Active());
    if (!RunKeyCommand(route.first, pressed)) RunKeyCommand(route.then, pressed);
}

bool CGame::RunKeyCommand(KeyCommand command, int pressed) {
    int x = 0, y = 0;
    switch (command) {
    case KeyCommand::None:
        return false;
    case KeyCommand::Console: {
        if (!pressed) return true;
        UI* console = g_uiManager->FindUI("Console");
        if (!console) return true;
        const bool show = !console->IsVisible();
        console->SetVisible(show);
        g_uiManager->SetTopWindow(show ? console : nullptr);
        g_console->SetOpen(show);
        return true;
    }
    case KeyCommand::Screenshot: { // a screenshot in .\Screenshots
        std::string failure;
        if (pressed && !SaveScreenshotAndReport(&failure)) ShowNotice(failure.c_str());
        return true;
    }
    case KeyCommand::Drag:
        if (pressed) g_system->GetMousePosition(x, y);
        SendGameEvent(m_camera, g_evCameraDrag, {pressed ? 1 : 0, x, y});
        return true;
    case KeyCommand::TurnCamera:
        if (pressed) g_system->GetMousePosition(x, y);
        SendGameEvent(m_camera, g_evCameraRotation, {pressed ? 1 : 0, x});
        return true;
    case KeyCommand::DefaultView:
        if (pressed) SendGameEvent(m_camera, g_evCameraDefault);
        return true;
    case KeyCommand::WheelForward:
    case KeyCommand::WheelBackward:
        if (pressed) SendGameEvent(m_camera, g_evCameraWheel, {command == KeyCommand::WheelForward ? 0 : 1});
        return true;
    case KeyCommand::ScrollLeft:
    case KeyCommand::ScrollRight:
    case KeyCommand::ScrollUp:
    case KeyCommand::ScrollDown: {
        if (m_state != GameWorking && m_state != GameEditing) return true;
        const int direction = command == KeyCommand::ScrollLeft    ? kScrollLeft
                              : command == KeyCommand::ScrollRight ? kScrollRight
                              : command == KeyCommand::ScrollUp    ? kScrollUp
                                                                   : kScrollDown;
        m_parts.scroll.Key(pressed != 0, direction);
        return true;
    }
    case KeyCommand::NodeClick:
        if (!m_parts.pointer.HoveredNode()) return false;
        if (!TakesInput(m_parts.play.Purpose())) return true; // a replay plays itself
        if (pressed) ClickNode(m_parts.pointer.HoveredNode());
        return true;
    case KeyCommand::EscapeGame:
        return KeyEscapeGame(pressed);
    case KeyCommand::Hold:
        // Space holds the factory and lets it go on at the speed it had.
        if (pressed) SetGameSpeed(m_parts.play.Timing().Speed() == 0 ? m_parts.play.Timing().SpeedBeforeHold() : 0);
        return true;
    case KeyCommand::Hint:
        if (pressed) ShowHint();
        return true;
    case KeyCommand::Speed1:
    case KeyCommand::Speed2:
    case KeyCommand::Speed4:
        if (pressed) SetGameSpeed(command == KeyCommand::Speed1 ? 1 : command == KeyCommand::Speed2 ? 2 : 4);
        return true;
    case KeyCommand::EditClick:
        if (pressed) g_gameEdit->Click();
        return true;
    case KeyCommand::EditCancel:
        if (pressed) g_gameEdit->Cancel();
        return true;
    case KeyCommand::EditRotate:
        if (pressed) g_gameEdit->RotateHeld();
        return true;
    case KeyCommand::EditDelete:
        if (pressed) g_gameEdit->EnterDeleteMode();
        return true;
    // Ctrl+Z undoes the editor's last step, Ctrl+Y or Ctrl+Shift+Z redoes it.
    case KeyCommand::EditUndo:
        if (pressed) g_gameEdit->Undo();
        return true;
    case KeyCommand::EditRedo:
        if (pressed) g_gameEdit->Redo();
        return true;
    case KeyCommand::EscapeEdit:
        if (!pressed) return true;
        if (g_gameEdit->GetHeldDescriptor()) g_gameEdit->Cancel();
        else g_script->DoString("EditQuit:Show()");
        return true;
    case KeyCommand::CancelExport:
        if (pressed) CancelAnimation();
        return true;
    case KeyCommand::ShowControls:
        if (g_script) g_script->DoString("ShowControls()");
        return true;
    }
    return false;
}

void CGame::ClickNode(CNode* node) {
    // Handled before the next step, which is when a replay makes the same click.
    SendGameEvent(node, g_evNodeClick);
    if (node->kind != KindTurn) return;
    m_parts.play.Timing().RecordClick({m_parts.play.Timing().GameTime() + kSimStepMs, node->x, node->z});
    // A part already leaving the turntable goes on its way: the turn point says so (and the console, for a
    // bug report or a script).
    if (m_parts.turnLook.OnClick(*static_cast<CTurnNode*>(node), m_parts.play.Items(), g_engine->GetTime()))
        g_engine->Print("%s\n", TurnPointLook::kTooLate);
}

bool CGame::KeyEscapeGame(int pressed) {
    if (!pressed || m_celebrationEnd > 0) return true; // the Win window is on its way
    g_script->DoString("GameQuit:Show()");
    SetState(GamePaused);
    return true;
}

void CGame::Update(float time) {
    // An animation being saved: a pass whose run is over hands over (or ends the export); the progress window
    // follows it.
    m_parts.animation.Update();
    if (g_updateCheck) g_updateCheck->ApplyUiChanges(); // the update check's window changes, in order
    m_parts.lists.ShowNotes();
    // The factory stands while a card is up, whatever else asked it to go on (the Pause window's Resume).
    if (m_parts.help.OnScreen() && m_state == GameWorking) m_state = GamePaused;
    m_parts.help.Watch(static_cast<float>(m_parts.play.Timing().GameTime()), m_state == GamePaused);
    ShowDueCard();
    UpdateClockSignals(time);
    m_parts.sound.Update(time, m_parts.play.Mode() == GameModeNone);
    if (m_state == GamePaused) {
        m_lastTimeStamp = time;
        UpdateBackdrop(time);
        return;
    }
    if (m_state == GameLoading) {
        LoadingStep();
        return;
    }
    // A minimised or hidden mission waits for its player (its clock would otherwise run on unseen, or crawl at
    // the slow frame rate of an unseen window): it pauses as Escape would, and the Paused window is what the
    // player finds on coming back. A game that never had a window shown (the solver's) runs on.
    const bool shown = g_system->IsWindowShown();
    m_windowSeen = m_windowSeen || shown;
    if (m_state == GameWorking && m_celebrationEnd == 0 && m_windowSeen && !shown && !PacedByFrames(m_parts.play.Purpose())) {
        KeyEscapeGame(1);
        m_lastTimeStamp = time;
        return;
    }
    const double start = g_system->GetCounter();
    const float elapsed = std::clamp(time - m_lastTimeStamp, 0.0f, kMaxFrameMs);
    m_lastTimeStamp = time;
    // An animation's run keeps the view it was framed with: no scrolling, no pointer.
    if (PacedByFrames(m_parts.play.Purpose())) DispatchGameEvents();
    else UpdateWorld(time);
    if (m_state == GameWorking && m_celebrationEnd == 0) {
        // The frame pays for game time at the chosen speed; the simulation spends it in whole steps, so a run
        // takes the same steps at 1x, 2x and 4x. An animation's run moves on by a frame of the animation once
        // that frame is drawn.
        if (!PacedByFrames(m_parts.play.Purpose())) m_parts.play.Timing().PayAtSpeed(elapsed);
        else m_parts.animation.PayForFrame();
        while (m_state == GameWorking && m_celebrationEnd == 0 && m_parts.play.Timing().TakeStep())
            SimulationStep();
    }
    const double frequency = g_system->GetFrequency();
    if (frequency > 0) m_lastUpdateMs = static_cast<float>((g_system->GetCounter() - start) * 1000.0 / frequency);
}

void CGame::UpdateClockSignals(float time) {
    m_parts.windows.UpdateBonus(time);
    // An animation's run celebrates by its own clock (see DrawAnimationFrame), not the engine's.
    if (m_celebrationEnd > 0 && time >= m_celebrationEnd && !PacedByFrames(m_parts.play.Purpose())) {
        m_celebrationEnd = 0;
        m_state = GamePaused;
        m_parts.windows.Show(SessionWindows::Win, true);
        m_parts.notices.Raise(); // what could not be saved at the win stays in sight over the window
    }
}

void CGame::SimulationStep() { m_parts.play.Step(m_autoplay, m_hosts); }

bool CGame::SaveAnimation(int row, int width) {
    return m_parts.animation.Save(row, width, m_row, !HasMission(m_parts.play.Purpose()));
}

bool CGame::ShowHint() {
    if (m_state != GameWorking || !TakesInput(m_parts.play.Purpose())) return false;
    const HintOverlay::Ask ask =
        m_parts.hint.Next(m_parts.play.Line().nodes, m_parts.play.Items(), g_engine->GetTime()); // answered on the screen too
    if (ask == HintOverlay::Ask::None) {
        g_engine->Print("Hint: every turn point points the right way\n");
        return false;
    }
    if (ask == HintOverlay::Ask::New) ++m_parts.play.Timing().Recording().hints; // a new hint, not the one on show
    const HintChoice& next = m_parts.hint.Current();
    // Also said on the console, with where the marked turn point is on the screen.
    int sx = -1, sy = -1;
    ScreenPoint({next.turn->x, 0.0f, next.turn->z}, sx, sy);
    if (next.turn->CurrentExit() == next.exit)
        g_engine->Print("Hint: the marked turn point (at %d,%d on the screen) already points the right way\n", sx, sy);
    else g_engine->Print("Hint: click the marked turn point (at %d,%d on the screen)\n", sx, sy);
    return true;
}

bool CGame::ScreenPoint(const Vector3& world, int& x, int& y) { return PointerPick::ScreenPoint(m_camera, world, x, y); }

void CGame::DrawOverlay(const ViewRecord* camera) {
    if (!camera || !g_renderer || (m_state != GameWorking && m_state != GamePaused)) return;
    // The marks are timed by the run's own clock while an animation is saved.
    m_parts.overlay.Draw(*g_renderer, *camera, m_parts.animation.OverlayClock(),
                         m_state == GameWorking ? m_parts.pointer.HoveredNode() : nullptr);
}

void CGame::UpdateWorld(float time) {
    int mx = 0, my = 0;
    g_system->GetMousePosition(mx, my);
    // The ray goes through the camera as it was drawn last frame, before this frame's scrolling moves it,
    // so the hovered cell is the one under the pointer in the picture the player sees.
    PickRay ray;
    const bool hasRay = PointerPick::BuildRay(m_camera, mx, my, ray);
    int w = 0, h = 0;
    PointerPick::ScreenSize(w, h);
    m_parts.scroll.Update(m_camera, mx, my, w, h);
    if (m_camera) m_camera->Update(mx, my, time);

    const Vector2 ground = m_parts.pointer.Hover(hasRay ? &ray : nullptr, g_sceneManager->GetGridUnit());
    if (m_state == GameEditing) g_gameEdit->MoveCursor(ground.x, ground.y);
    if (m_state == GameWorking) m_parts.pointer.FindNode(m_parts.play.Line().nodes);
    DispatchGameEvents();
}

void CGame::DrawMinimap(int targetWidth, int) { m_parts.minimap.Draw(*g_renderer, targetWidth); }

void CGame::DrawMinimapView(const float rect[4]) { MinimapPicture::DrawView(*g_renderer, *g_sceneManager, rect); }

} // namespace th
