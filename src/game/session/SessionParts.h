// What the game session holds: each part with state of its own, wired to the parts it reads. CGame owns one
// and runs the flow of a mission through it; tests and the tools that play missions read the parts here.
#pragma once

#include <functional>

#include "game/progress/Records.h"
#include "game/progress/Settings.h"
#include "game/session/HintOverlay.h"
#include "game/session/LossCrosses.h"
#include "game/session/MenuBackdrop.h"
#include "game/session/MissionLists.h"
#include "game/session/Notices.h"
#include "game/session/TurnPointLook.h"
#include "game/session/custom/CustomMissions.h"
#include "game/session/export/AnimationHost.h"
#include "game/session/export/AnimationSession.h"
#include "game/session/input/KeyInput.h"
#include "game/session/outcome/RunOutcome.h"
#include "game/session/run/FactoryRun.h"
#include "game/session/run/LossTally.h"
#include "game/session/run/MissionLoader.h"
#include "game/session/screens/HelpCards.h"
#include "game/session/screens/SessionAudio.h"
#include "game/session/screens/SessionWindows.h"
#include "game/session/view/CameraScroll.h"
#include "game/session/view/FactoryOverlay.h"
#include "game/session/view/MapFraming.h"
#include "game/session/view/MinimapPicture.h"
#include "game/session/view/PointerPick.h"

namespace th {

struct SessionParts {
    // `exportHost` is what the export asks of the session; `rebuildLists` reads the save file's lists again,
    // `refreshLists` redraws them.
    SessionParts(AnimationHost& exportHost, std::function<void()> rebuildLists, std::function<void()> refreshLists)
        : outcome{records, lists.HeldMarks(), lists.Pars(), notices, std::move(rebuildLists)},
          custom{records, lists, notices, std::move(refreshLists)}, animation{exportHost, play.Timing(), lists} {}

    // Files that could not be written or were read only in part, on show; the records and progress; the
    // options and the help panels and rule cards, one at a time.
    Notices notices;
    MissionRecords records;
    GameOptions options{0, 0, false, false};
    HelpCards help{options, notices};

    // The player's run (play, a watched best run, the editor's test, an export): its map, line, parts,
    // counters and clock; the map being loaded and the checksum its runs keep; the parts it lost.
    FactoryRun play;
    MissionLoader loader;
    LossTally losses;

    // What is drawn over the factory and in the minimap: the hint on show and its caption, the loss marks,
    // the turn points' look (merges drawn as junctions, a late click's flash).
    HintOverlay hint;
    LossCrosses lossCrosses;
    TurnPointLook turnLook;
    MinimapPicture minimap{play.Entities(), play.Items(), play.Line()};
    FactoryOverlay overlay{hint, lossCrosses, turnLook};

    // The pointer, scrolling and keys.
    PointerPick pointer;
    CameraScroll scroll;
    KeyInput keyInput{notices};

    // The effects and the music; the windows and the texts the session writes; the mission lists with their
    // pars and marks; the factory behind the menus, a run of its own.
    SessionAudio sound;
    SessionWindows windows;
    MissionLists lists;
    MenuBackdrop backdrop;

    // How a run ends (a win, a record, its best run, the par and the marks), the player's own missions, and
    // the animation being saved (its passes and file, the run it plays, its frames and windows).
    RunOutcome outcome;
    CustomMissions custom;
    AnimationSession animation;
};

} // namespace th
