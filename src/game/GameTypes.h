// The few plain types every room of the game shares: the session's states, the two ways to play a mission and
// the player's game options. Kept apart so that the player's files and the tools need not know the session.
#pragma once

namespace th {

enum GameState { GameWorking = 0, GamePaused = 1, GameLoading = 2, GameEditing = 3, GameOther = 4 };

enum GameMode { GameModeNone = 0, GameModeNormal = 1, GameModeSurvival = 2 };

// The game options record, read from and written to ".\GameConfig.cfg".
struct GameOptions {
    int mouseSpeed = 5;
    int keyboardSpeed = 5;
    bool tooltip = true;
    bool help = true;
};

} // namespace th
