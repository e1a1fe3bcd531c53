// The game session's frame and input: the clock, scrolling by screen edge and keys, the pick ray and the
// hovered cell, the line's update, the key bindings, and the minimap.
#include <algorithm>
#include <cmath>

#include "core/IConsole.h"
#include "core/IEngine.h"
#include "core/ISystem.h"
#include "core/math/MathLib.h"
#include "game/session/CGame.h"
#include "fs/IFileSystem.h"
#include "fs/SafeWrite.h"
#include "game/progress/KeyBindings.h"
#include "game/strategy/Steering.h"
#include "game/session/IGameEdit.h"
#include "game/update/UpdateCheck.h"
#include "render/Renderer.h"
#include "render/Screenshot.h"
#include "scene/SceneManager.h"
#include "sound/ISound.h"
#include "script/IScript.h"
#include "ui/IUIManager.h"
#include "ui/Widgets.h"

namespace th {

namespace {

enum BindingTable { AnyState = 0, WorkingTable = 1, PausedTable = 2, EditingTable = 3 };

int TableOf(int state) {
    switch (state) {
    case GameWorking:
        return WorkingTable;
    case GamePaused:
        return PausedTable;
    case GameEditing:
        return EditingTable;
    default:
        return -1;
    }
}

} // namespace

void CGame::RegisterKeyBindings() {
    auto bind = [this](int table, int code, KeyHandler handler) {
        m_bindings[table][code] = KeyBinding{table == AnyState ? 4 : table, handler};
    };
    for (auto& table : m_bindings) table.clear();
    auto key = [this](KeyAction action) { return m_keys[static_cast<size_t>(action)]; };
    bind(AnyState, key(KeyActionConsole), &CGame::KeyConsole);
    bind(AnyState, 4, &CGame::KeyDrag);
    bind(AnyState, key(KeyActionTurnCamera), &CGame::KeyRotate);
    bind(AnyState, key(KeyActionDefaultView), &CGame::KeyDefaultView);
    bind(AnyState, 59, &CGame::KeyWheelForward);
    bind(AnyState, 58, &CGame::KeyWheelBackward);
    bind(EditingTable, 1, &CGame::KeyEditClick);
    bind(EditingTable, 2, &CGame::KeyEditCancel);
    bind(WorkingTable, 1, &CGame::KeyNodeClick);
    bind(AnyState, key(KeyActionScrollLeft), &CGame::KeyScrollLeft);
    bind(AnyState, key(KeyActionScrollRight), &CGame::KeyScrollRight);
    bind(AnyState, key(KeyActionScrollUp), &CGame::KeyScrollUp);
    bind(AnyState, key(KeyActionScrollDown), &CGame::KeyScrollDown);
    bind(WorkingTable, 27, &CGame::KeyEscapeGame);
    bind(EditingTable, 27, &CGame::KeyEscapeEdit);
    bind(WorkingTable, key(KeyActionHold), &CGame::KeyPauseSpeed);
    bind(WorkingTable, key(KeyActionHint), &CGame::KeyHint);
    bind(WorkingTable, key(KeyActionSpeed1), &CGame::KeySpeed1);
    bind(WorkingTable, key(KeyActionSpeed2), &CGame::KeySpeed2);
    bind(WorkingTable, key(KeyActionSpeed4), &CGame::KeySpeed4);
    bind(EditingTable, key(KeyActionEditRotate), &CGame::KeyEditRotate);
    bind(EditingTable, key(KeyActionEditDelete), &CGame::KeyEditDelete);
    bind(AnyState, key(KeyActionScreenshot), &CGame::KeyScreenshot);
    ShowKeyNames();
}

// The top bar's tooltips and the help card name the player's own keys, as the Controls page sets them.
void CGame::ShowKeyNames() {
    if (!g_uiManager) return;
    auto key = [this](KeyAction action) { return KeyName(m_keys[static_cast<size_t>(action)]); };
    const struct {
        const char* tip;
        const char* text;
        KeyAction action;
    } tips[] = {{"GameHintTip", "Show the turn point to click next", KeyActionHint},
                {"GameSpeedHoldTip", "Hold the factory", KeyActionHold},
                {"GameSpeed1Tip", "Normal speed", KeyActionSpeed1},
                {"GameSpeed2Tip", "Twice as fast", KeyActionSpeed2},
                {"GameSpeed4Tip", "Four times as fast", KeyActionSpeed4}};
    for (const auto& t : tips) {
        auto* tip = dynamic_cast<ToolTip*>(g_uiManager->FindUI(t.tip));
        auto* label = dynamic_cast<Text*>(g_uiManager->FindUI((std::string(t.tip) + "Text").c_str()));
        if (!tip || !label) continue;
        const std::string text = std::string(t.text) + " (" + key(t.action) + ")";
        label->SetText(text.c_str());
        float w = 0, h = 0;
        if (g_renderer) g_renderer->MeasureText(text.c_str(), -1, w, h, label->GetFont());
        tip->SetTextSize(w, h);
    }
    if (auto* help = dynamic_cast<Text*>(g_uiManager->FindUI("HelpLine3"))) {
        const std::string line = key(KeyActionHold) + " holds, " + key(KeyActionSpeed1) + " " + key(KeyActionSpeed2) + " " +
                                 key(KeyActionSpeed4) + " set the speed, " + key(KeyActionHint) + " hints.";
        help->SetText(line.c_str());
    }
}

std::string CGame::LoadKeys() {
    m_keys = DefaultKeys();
    std::string text, error;
    const CappedRead read = ReadCappedFile(*g_fileSystem, kKeysPath, kMaxKeysBytes, text);
    if (read == CappedRead::Missing) return "";
    if (read == CappedRead::TooLarge) error = "too large";
    else ParseKeys(text, m_keys, error);
    const std::string shown = ShownPath(kKeysPath);
    if (!error.empty()) {
        m_keys = DefaultKeys();
        return "Keys refused: " + shown + ": " + error + "; the default keys are used";
    }
    // Keys the file gives to more than one action are accepted (the Controls page allows it too) but said:
    // only one of them can act, and the console's key always opens the console.
    const std::string shared = SharedKeysLine(m_keys);
    return shared.empty() ? "" : shown + ": " + shared;
}

void CGame::SetKey(int action, int code) {
    if (action < 0 || action >= KeyActionCount || !IsBindableKey(code)) return;
    m_keys[static_cast<size_t>(action)] = code;
    RegisterKeyBindings();
    SaveKeys();
}

void CGame::SaveKeys() {
    std::string failure;
    if (!SaveKeysFile(*g_fileSystem, m_keys, &failure)) ShowNotice(failure.c_str());
}

std::string CGame::ListKeys(const char* listName) {
    List* list = listName && g_uiManager ? dynamic_cast<List*>(g_uiManager->FindUI(listName)) : nullptr;
    if (!list) return SharedKeysLine(m_keys);
    list->ClearItems();
    list->InsertColumn("Action", 200);
    list->InsertColumn("Key", 80);
    list->InsertColumn("Also used by", 136);
    for (int i = 0; i < KeyActionCount; ++i) {
        const int other = ConflictOf(m_keys, i);
        const std::string name = i == m_capturing ? "press a key" : KeyName(m_keys[static_cast<size_t>(i)]);
        list->InsertItem(i, KeyActionOf(i).label, 0);
        list->InsertItem(i, name.c_str(), 0);
        list->InsertItem(i, other >= 0 ? KeyActionOf(other).label : "", 0);
    }
    return SharedKeysLine(m_keys);
}

bool CGame::CaptureKey(int action) {
    if (action < 0) {
        const bool was = m_capturing >= 0;
        m_capturing = -1;
        return was;
    }
    if (action >= KeyActionCount) return false;
    m_capturing = action;
    return true;
}

void CGame::ResetKeys() {
    m_capturing = -1;
    m_keys = DefaultKeys();
    RegisterKeyBindings();
    SaveKeys();
}

// While the Controls page waits for a key, the next key pressed is the action's new key (Escape keeps the old
// one); that key's release is swallowed too, so it drives nothing.
bool CGame::TakeCapturedKey(int keyCode, int pressed) {
    if (m_capturing < 0) {
        if (pressed || keyCode != m_swallowRelease) return false;
        m_swallowRelease = 0;
        return true;
    }
    if (!pressed || (keyCode != KEY_ESCAPE && !IsBindableKey(keyCode))) return false; // mouse clicks go on
    const int action = m_capturing;
    m_capturing = -1;
    m_swallowRelease = keyCode;
    if (keyCode != KEY_ESCAPE) SetKey(action, keyCode);
    if (g_script) g_script->DoString("ShowControls()");
    return true;
}

bool CGame::KeyEditRotate(int pressed) {
    if (pressed) g_gameEdit->RotateHeld();
    return true;
}

bool CGame::KeyEditDelete(int pressed) {
    if (pressed) g_gameEdit->EnterDeleteMode();
    return true;
}

bool CGame::KeyScreenshot(int pressed) {
    std::string failure;
    if (pressed && !SaveScreenshotAndReport(&failure)) ShowNotice(failure.c_str());
    return true;
}

void CGame::OnKey(int keyCode, int pressed) {
    // The modifiers are followed here; their own bindings (Shift rotates the camera) still run below.
    if (keyCode == KEY_CONTROL) m_controlHeld = pressed != 0;
    if (keyCode == KEY_SHIFT) m_shiftHeld = pressed != 0;
    if (TakeCapturedKey(keyCode, pressed)) return;
    // The console's key opens the console whatever else the keys file binds to it (Escape can be bound to
    // nothing), so no keys file locks the player out of either.
    if (keyCode == m_keys[static_cast<size_t>(KeyActionConsole)]) {
        KeyConsole(pressed);
        return;
    }
    // While an animation is saved, Escape stops it and only the console's and the screenshot's keys do
    // anything else: the run's view and speed are the animation's.
    if (m_export.Active() && keyCode != m_keys[static_cast<size_t>(KeyActionConsole)] &&
        keyCode != m_keys[static_cast<size_t>(KeyActionScreenshot)]) {
        if (keyCode == KEY_ESCAPE && pressed) CancelAnimation();
        return;
    }
    const int table = TableOf(m_state);
    // Ctrl+Z and Ctrl+Y stay undo and redo in the editor even when a rebound action uses Z or Y;
    // the letter alone still goes to that action.
    if (table == EditingTable && m_controlHeld && (keyCode == 'Z' || keyCode == 'Y')) {
        if (keyCode == 'Z') KeyEditUndo(pressed);
        else KeyEditRedo(pressed);
        return;
    }
    if (table >= 0) {
        auto it = m_bindings[table].find(keyCode);
        if (it != m_bindings[table].end() && (this->*it->second.handler)(pressed)) return;
    }
    auto any = m_bindings[AnyState].find(keyCode);
    if (any != m_bindings[AnyState].end()) (this->*any->second.handler)(pressed);
}

bool CGame::KeyConsole(int pressed) {
    if (!pressed) return true;
    UI* console = g_uiManager->FindUI("Console");
    if (!console) return true;
    const bool show = !console->IsVisible();
    console->SetVisible(show);
    g_uiManager->SetTopWindow(show ? console : nullptr);
    g_console->SetOpen(show);
    return true;
}

bool CGame::KeyDrag(int pressed) {
    int x = 0, y = 0;
    if (pressed) g_system->GetMousePosition(x, y);
    SendGameEvent(m_camera, g_evCameraDrag, {pressed ? 1 : 0, x, y});
    return true;
}

bool CGame::KeyRotate(int pressed) {
    int x = 0, y = 0;
    if (pressed) g_system->GetMousePosition(x, y);
    SendGameEvent(m_camera, g_evCameraRotation, {pressed ? 1 : 0, x});
    return true;
}

bool CGame::KeyDefaultView(int pressed) {
    if (pressed) SendGameEvent(m_camera, g_evCameraDefault);
    return true;
}

bool CGame::KeyWheelForward(int pressed) {
    if (pressed) SendGameEvent(m_camera, g_evCameraWheel, {0});
    return true;
}

bool CGame::KeyWheelBackward(int pressed) {
    if (pressed) SendGameEvent(m_camera, g_evCameraWheel, {1});
    return true;
}

bool CGame::KeyEditClick(int pressed) {
    if (pressed) g_gameEdit->Click();
    return true;
}

// Ctrl+Z undoes the editor's last step, Ctrl+Y or Ctrl+Shift+Z redoes it.
bool CGame::KeyEditUndo(int pressed) {
    if (!m_controlHeld) return false;
    if (pressed) {
        if (m_shiftHeld) g_gameEdit->Redo();
        else g_gameEdit->Undo();
    }
    return true;
}

bool CGame::KeyEditRedo(int pressed) {
    if (!m_controlHeld) return false;
    if (pressed) g_gameEdit->Redo();
    return true;
}

bool CGame::KeyEditCancel(int pressed) {
    if (pressed) g_gameEdit->Cancel();
    return true;
}

bool CGame::KeyNodeClick(int pressed) {
    if (!m_hoveredNode) return false;
    if (!TakesInput(m_play.Purpose())) return true; // a replay plays itself
    if (pressed) ClickNode(m_hoveredNode);
    return true;
}

void CGame::ClickNode(CNode* node) {
    // Handled before the next step, which is when a replay makes the same click.
    SendGameEvent(node, g_evNodeClick);
    if (node->kind != KindTurn) return;
    m_play.Timing().RecordClick({m_play.Timing().GameTime() + kSimStepMs, node->x, node->z});
    // A part already leaving the turntable goes on its way: the turn point says so (and the console, for a
    // bug report or a script).
    if (m_turnLook.OnClick(*static_cast<CTurnNode*>(node), m_play.Items(), g_engine->GetTime()))
        g_engine->Print("%s\n", TurnPointLook::kTooLate);
}

bool CGame::KeyHint(int pressed) {
    if (pressed) ShowHint();
    return true;
}

bool CGame::KeyPauseSpeed(int pressed) {
    // Space holds the factory and lets it go on at the speed it had.
    if (pressed) SetGameSpeed(m_play.Timing().Speed() == 0 ? m_play.Timing().SpeedBeforeHold() : 0);
    return true;
}

bool CGame::KeySpeed(int pressed, int speed) {
    if (pressed) SetGameSpeed(speed);
    return true;
}

bool CGame::KeyScroll(int pressed, int bit) {
    if (m_state != GameWorking && m_state != GameEditing) return true;
    if (pressed) {
        m_keyBits |= bit;
        ++m_keysHeld;
    } else {
        m_keyBits ^= bit;
        if (m_keysHeld > 0) --m_keysHeld;
    }
    return true;
}

bool CGame::KeyEscapeGame(int pressed) {
    if (!pressed || m_celebrationEnd > 0) return true; // the Win window is on its way
    g_script->DoString("GameQuit:Show()");
    SetState(GamePaused);
    return true;
}

bool CGame::KeyEscapeEdit(int pressed) {
    if (!pressed) return true;
    if (g_gameEdit->GetHeldDescriptor())
        g_gameEdit->Cancel();
    else
        g_script->DoString("EditQuit:Show()");
    return true;
}

void CGame::Update(float time) {
    // An animation being saved: a pass whose run is over hands over (or ends the export); the progress window
    // follows it.
    m_export.Update();
    if (g_updateCheck) g_updateCheck->ApplyUiChanges(); // the update check's window changes, in order
    m_lists.ShowNotes();
    // The factory stands while a card is up, whatever else asked it to go on (the Pause window's Resume).
    if (m_cards.OnScreen() && m_state == GameWorking) m_state = GamePaused;
    m_cards.Watch(static_cast<float>(m_play.Timing().GameTime()), m_state == GamePaused);
    ShowDueCard();
    UpdateClockSignals(time);
    UpdateMusic(time);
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
    if (m_state == GameWorking && m_celebrationEnd == 0 && m_windowSeen && !shown && !PacedByFrames(m_play.Purpose())) {
        KeyEscapeGame(1);
        m_lastTimeStamp = time;
        return;
    }
    const double start = g_system->GetCounter();
    const float elapsed = std::clamp(time - m_lastTimeStamp, 0.0f, kMaxFrameMs);
    m_lastTimeStamp = time;
    // An animation's run keeps the view it was framed with: no scrolling, no pointer.
    if (PacedByFrames(m_play.Purpose())) DispatchGameEvents();
    else UpdateWorld(time);
    if (m_state == GameWorking && m_celebrationEnd == 0) {
        // The frame pays for game time at the chosen speed; the simulation spends it in whole steps, so a run
        // takes the same steps at 1x, 2x and 4x. An animation's run moves on by a frame of the animation once
        // that frame is drawn.
        if (!PacedByFrames(m_play.Purpose())) m_play.Timing().PayAtSpeed(elapsed);
        else m_export.PayForFrame();
        while (m_state == GameWorking && m_celebrationEnd == 0 && m_play.Timing().TakeStep())
            SimulationStep();
    }
    const double frequency = g_system->GetFrequency();
    if (frequency > 0) m_lastUpdateMs = static_cast<float>((g_system->GetCounter() - start) * 1000.0 / frequency);
}

void CGame::UpdateClockSignals(float time) {
    if (m_bonusText && m_bonusEnd > 0) {
        // Blinks four times a second while it lasts.
        const bool over = time >= m_bonusEnd;
        m_bonusText->SetVisible(!over && static_cast<int>((m_bonusEnd - time) / 125) % 2 == 0);
        if (over) m_bonusEnd = 0;
    }
    // An animation's run celebrates by its own clock (see DrawAnimationFrame), not the engine's.
    if (m_celebrationEnd > 0 && time >= m_celebrationEnd && !PacedByFrames(m_play.Purpose())) {
        m_celebrationEnd = 0;
        m_state = GamePaused;
        Show(m_win, true);
        m_notices.Raise(); // what could not be saved at the win stays in sight over the window
    }
}

void CGame::SimulationStep() { m_play.Step(m_autoplay, *this); }

bool CGame::Moving() { return m_state == GameWorking && m_celebrationEnd == 0; }

void CGame::OnSecond() {
    ShowClock();
    const int left = m_play.Mode() == GameModeSurvival ? m_play.Clock() : m_play.TimeLimit() - m_play.Clock();
    if (left > 0 && left <= kLastSeconds && m_tickSource >= 0) g_sound->Play(m_tickSource, false);
}

void CGame::OnTimeOver() { TimeOver(); }

void CGame::OnPlayedClick(const ReplayClick& click, int time) {
    if (PacedByFrames(m_play.Purpose())) m_export.MarkClick(click.x, click.z, static_cast<float>(time));
}

// A hint stays until its part has passed its turn point (or is gone).
void CGame::OnStepEnd() { m_hint.Expire(); }

bool CGame::ShowHint() {
    if (m_state != GameWorking || !TakesInput(m_play.Purpose())) return false;
    const HintOverlay::Ask ask = m_hint.Next(m_play.Line().nodes, m_play.Items(), g_engine->GetTime()); // answered on the screen too
    if (ask == HintOverlay::Ask::None) {
        g_engine->Print("Hint: every turn point points the right way\n");
        return false;
    }
    if (ask == HintOverlay::Ask::New) ++m_play.Timing().Recording().hints; // a new hint, not the one on show
    const HintChoice& next = m_hint.Current();
    // Also said on the console, with where the marked turn point is on the screen.
    int sx = -1, sy = -1;
    ScreenPoint({next.turn->x, 0.0f, next.turn->z}, sx, sy);
    if (next.turn->CurrentExit() == next.exit)
        g_engine->Print("Hint: the marked turn point (at %d,%d on the screen) already points the right way\n", sx, sy);
    else
        g_engine->Print("Hint: click the marked turn point (at %d,%d on the screen)\n", sx, sy);
    return true;
}

bool CGame::ScreenPoint(const Vector3& world, int& x, int& y) {
    int w = 0, h = 0;
    ScreenSize(w, h);
    if (w <= 0 || h <= 0 || !m_camera) return false;
    const ViewRecord& view = *m_camera->GetViewRecord();
    const Vector3 ndc = TransformPoint(world, Matrix4Multiply(view.view, view.projection));
    if (ndc.x < -1 || ndc.x > 1 || ndc.y < -1 || ndc.y > 1) return false;
    x = static_cast<int>(std::lround((ndc.x + 1) * 0.5f * static_cast<float>(w)));
    y = static_cast<int>(std::lround((1 - ndc.y) * 0.5f * static_cast<float>(h)));
    return true;
}

void CGame::DrawOverlay(const ViewRecord* camera) {
    if (!camera || !g_renderer || (m_state != GameWorking && m_state != GamePaused)) return;
    const float now = m_export.OverlayClock(); // the run's own clock while an animation is saved
    m_hint.Draw(*g_renderer, *camera, now);
    m_lossCrosses.Draw(*g_renderer, *camera, now);
    m_turnLook.Draw(*g_renderer, *camera, m_state == GameWorking ? m_hoveredNode : nullptr, now);
    if (!m_hint.Said().Live(now) && !m_turnLook.Flashing(now)) return;
    float width = 0, height = 0;
    g_renderer->GetVirtualSize(width, height);
    g_renderer->Begin2D();
    m_hint.DrawCaption(*g_renderer, width, height, now);
    m_turnLook.DrawCaption(*g_renderer, *camera, width, height, now);
    g_renderer->End2D();
}

void CGame::ScreenSize(int& width, int& height) {
    width = height = 0;
    if (g_renderer->IsFullscreen())
        g_renderer->GetResolution(width, height);
    else
        g_system->GetClientSize(width, height);
}

bool CGame::BuildPickRay(int mouseX, int mouseY, PickRay& ray) {
    int w = 0, h = 0;
    ScreenSize(w, h);
    if (w <= 0 || h <= 0 || !m_camera) return false;
    const float x = static_cast<float>(std::clamp(mouseX, 0, w)), y = static_cast<float>(std::clamp(mouseY, 0, h));
    const ViewRecord& view = *m_camera->GetViewRecord();
    const float p00 = view.projection.At(0, 0), p11 = view.projection.At(1, 1);
    if (p00 == 0 || p11 == 0) return false;
    const float nx = (2 * x / static_cast<float>(w) - 1) / p00;
    const float ny = -(2 * y / static_cast<float>(h) - 1) / p11;
    const Matrix4 inverse = Matrix4Inverse(view.view);
    ray.origin = {inverse.At(3, 0), inverse.At(3, 1), inverse.At(3, 2)};
    ray.direction.x = nx * inverse.At(0, 0) + ny * inverse.At(1, 0) - inverse.At(2, 0);
    ray.direction.y = nx * inverse.At(0, 1) + ny * inverse.At(1, 1) - inverse.At(2, 1);
    ray.direction.z = nx * inverse.At(0, 2) + ny * inverse.At(1, 2) - inverse.At(2, 2);
    return true;
}

void CGame::CutGround(const PickRay& ray, float& groundX, float& groundZ) {
    groundX = groundZ = 0;
    if (ray.direction.y == 0) return;
    const float s = -ray.origin.y / ray.direction.y;
    if (s < 0) return;
    groundX = ray.origin.x + s * ray.direction.x;
    groundZ = ray.origin.z + s * ray.direction.z;
}

void CGame::UpdateWorld(float time) {
    int mx = 0, my = 0;
    g_system->GetMousePosition(mx, my);
    // The ray goes through the camera as it was drawn last frame, before this frame's scrolling moves it,
    // so the hovered cell is the one under the pointer in the picture the player sees.
    PickRay ray;
    const bool hasRay = BuildPickRay(mx, my, ray);
    if (m_keysHeld > 0) {
        SendGameEvent(m_camera, g_evCameraMouseMoveKey, {m_keyBits});
        m_keyScroll = true;
    } else if (m_keyScroll) {
        SendGameEvent(m_camera, g_evCameraStopMove);
        m_keyScroll = false;
    }
    int w = 0, h = 0;
    ScreenSize(w, h);
    const int bits = (mx == 0 ? 1 : 0) | (mx == w - 1 ? 2 : 0) | (my == 0 ? 4 : 0) | (my == h - 1 ? 8 : 0);
    if (bits) {
        SendGameEvent(m_camera, g_evCameraMouseMoveEdge, {bits});
        m_edgeScroll = true;
    } else if (m_edgeScroll) {
        SendGameEvent(m_camera, g_evCameraStopMove);
        m_edgeScroll = false;
    }
    if (m_camera) m_camera->Update(mx, my, time);

    float px = 0, pz = 0;
    if (hasRay) CutGround(ray, px, pz);
    float k = g_sceneManager->GetGridUnit();
    if (k <= 0) k = 25;
    m_hoveredCell = {k / 2 + std::floor(px / k) * k, std::floor(pz / -k) * -k - k / 2};
    if (m_state == GameEditing) g_gameEdit->MoveCursor(px, pz);
    if (m_state == GameWorking) {
        m_hoveredNode = nullptr;
        // Only a turn point that decides answers the pointer: a merge is a plain junction.
        for (CNode* n : m_play.Line().nodes)
            if (n->kind == KindTurn && static_cast<CTurnNode*>(n)->Decides() && n->x == m_hoveredCell.x && n->z == m_hoveredCell.y) {
                m_hoveredNode = n;
                break;
            }
    }
    DispatchGameEvents();
}

// A turn point of the running line with one exit (in the editor, with no line, every turn point is one).
bool CGame::IsMerge(const MapEntity& e) const {
    if (e.kind != KindTurn) return false;
    const int row = CellIndex(e.z), column = CellIndex(e.x);
    const CNode* node = IsCellIndex(row) && IsCellIndex(column) ? m_play.Line().grid[row][column].node : nullptr;
    return node && node->kind == KindTurn && !static_cast<const CTurnNode*>(node)->Decides();
}

void CGame::DrawMinimap(int targetWidth, int) {
    float virtualWidth = 0, virtualHeight = 0;
    int backWidth = 0, backHeight = 0;
    g_renderer->GetVirtualSize(virtualWidth, virtualHeight);
    g_renderer->GetResolution(backWidth, backHeight);
    if (backWidth <= 0) return;
    g_renderer->SetLighting(false);
    const float s = static_cast<float>(targetWidth) * virtualWidth / (800.0f * static_cast<float>(backWidth));
    auto square = [s](float x, float z, float h) {
        return ScreenRect{(x - h + 400) * s, (z - h + 400) * s, (x + h + 400) * s, (z + h + 400) * s};
    };
    // The factory in the art's palette: belts dark, turn points that decide yellow (what a player clicks) and
    // merges as plain junctions, the start node white, every machine in its accent; items as dots in the
    // colour of the machine that takes them next (red cars in signal red).
    auto rgb = [](unsigned hex) {
        return Color{static_cast<float>((hex >> 16) & 0xFF) / 255.0f, static_cast<float>((hex >> 8) & 0xFF) / 255.0f,
                     static_cast<float>(hex & 0xFF) / 255.0f, 1};
    };
    static const unsigned kNodeColours[] = {0x5B636E, 0x5B636E, 0xF0E442, 0xD8DEE5, 0x56B4E9,
                                            0xE69F00, 0xCC79A7, 0x0072B2, 0x009E73};
    static constexpr unsigned kJunctionColour = 0x8A939E; // steel, like the junction's own colours
    static const unsigned kItemColours[] = {0xE69F00, 0x0072B2, 0x009E73, 0x009E73, 0x009E73, 0xCC79A7, 0xC8102E};
    for (const MapEntity& e : m_play.Entities()) {
        const unsigned kind = e.kind >= 0 && e.kind <= KindAssembly ? static_cast<unsigned>(e.kind) : 0;
        const float half = e.size == 1 ? 25.0f : e.kind == KindPath ? 8.0f : 12.5f;
        g_renderer->DrawRect(square(e.x, e.z, half), rgb(IsMerge(e) ? kJunctionColour : kNodeColours[kind]));
    }
    for (const CItem* item : m_play.Items())
        if (!item->hidden) {
            const unsigned kind = item->kind >= 0 && item->kind < kItemKindCount ? static_cast<unsigned>(item->kind) : 0;
            g_renderer->DrawRect(square(item->itemPosition.x, item->itemPosition.z, 9.0f), rgb(kItemColours[kind]));
        }
    g_renderer->SetLighting(true);
}

void CGame::DrawMinimapView(const float rect[4]) {
    Vector2 corners[4];
    g_sceneManager->GetGroundCorners(corners);
    const float width = rect[2] - rect[0], height = rect[3] - rect[1];
    Vector2 points[4];
    for (int i = 0; i < 4; ++i)
        points[i] = {rect[0] + width / 2 + width / 800 * corners[i].x, rect[1] + height / 2 + height / 800 * corners[i].y};
    float virtualWidth = 0, virtualHeight = 0;
    int backWidth = 0, backHeight = 0;
    g_renderer->GetVirtualSize(virtualWidth, virtualHeight);
    g_renderer->GetResolution(backWidth, backHeight);
    if (virtualWidth <= 0 || virtualHeight <= 0) return;
    const float sx = static_cast<float>(backWidth) / virtualWidth, sy = static_cast<float>(backHeight) / virtualHeight;
    const PixelRect scissor{static_cast<int32_t>(rect[0] * sx), static_cast<int32_t>(rect[1] * sy),
                            static_cast<int32_t>(rect[2] * sx), static_cast<int32_t>(rect[3] * sy)};
    g_renderer->SetScissor(&scissor);
    // The scene hands the corners over already in order round the visible ground quad. The quad is cut to
    // the minimap (inset by a unit, so that its sides there are drawn): a view wider than the minimap's
    // ground still shows as a closed frame, not as the one side that crosses it.
    Vector2 clipped[8], next[8];
    int count = 4;
    for (int i = 0; i < 4; ++i) clipped[i] = points[i];
    const float bounds[4] = {rect[0] + 1, rect[1] + 1, rect[2] - 1, rect[3] - 1};
    for (int side = 0; side < 4 && count > 0; ++side) {
        const bool vertical = side % 2 == 0; // left and right bound x, top and bottom bound y
        const float limit = bounds[side];
        const bool low = side < 2;           // left, top: keep what is above the limit
        auto inside = [&](const Vector2& p) { return low ? (vertical ? p.x : p.y) >= limit : (vertical ? p.x : p.y) <= limit; };
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            const Vector2& a = clipped[i];
            const Vector2& b = clipped[(i + 1) % count];
            const bool ina = inside(a), inb = inside(b);
            if (ina && kept < 8) next[kept++] = a;
            if (ina != inb && kept < 8) {
                const float av = vertical ? a.x : a.y, bv = vertical ? b.x : b.y;
                const float t = (limit - av) / (bv - av);
                next[kept++] = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
            }
        }
        count = kept;
        for (int i = 0; i < count; ++i) clipped[i] = next[i];
    }
    for (int i = 0; i < count && count > 1; ++i)
        g_renderer->DrawLine2D(clipped[i], clipped[(i + 1) % count], colors::kWhite);
    g_renderer->SetScissor(nullptr);
}

} // namespace th
