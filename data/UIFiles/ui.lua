-- The widget classes of the interface. The layout loader makes one object of these classes for every widget
-- (for example "Options = Window:New{ name = "Options" }"), and the scripts in the layouts call their
-- methods. Every method reaches its widget through the game's functions by the widget's name.

UIObject = {}

function UIObject:New(o)
  o = o or {}
  setmetatable(o, self)
  self.__index = self
  return o
end

function UIObject:Show() ShowUI(self.name) end
function UIObject:Hide() HideUI(self.name) end
function UIObject:Focus() ActiveUI(self.name) end
function UIObject:SetAlpha(alpha) SetUIAlpha(self.name, alpha) end

Window = UIObject:New{}
Picture = UIObject:New{}
Button = UIObject:New{}

Text = UIObject:New{}
function Text:SetText(text) SetTextText(self.name, text) end
function Text:SetColor(r, g, b, a) SetTextColor(self.name, r, g, b, a) end

CheckButton = UIObject:New{}
function CheckButton:IsChecked() return IsCheckButtonCheck(self.name) == 1 end
function CheckButton:SetChecked(on) SetCheckButtonCheck(self.name, on and 1 or 0) end

EditBox = UIObject:New{}
function EditBox:GetText() return GetEditBoxText(self.name) end
function EditBox:SetText(text) SetEditBoxText(self.name, text) end
function EditBox:Activate()
  ActiveUI(self.name)
  ActiveEditBox(self.name, 1)
end

Progress = UIObject:New{}
function Progress:SetPos(position) SetProgressPos(self.name, position) end
function Progress:Step() ProgressStep(self.name) end

ComboBox = UIObject:New{}
function ComboBox:Insert(text) ComboBoxInsert(self.name, text) end
function ComboBox:GetSel() return GetComboBoxCurSel(self.name) end
function ComboBox:SetSel(index) SetComboBoxCurSel(self.name, index) end
function ComboBox:Clear() ComboBoxClear(self.name) end

Slider = UIObject:New{}
function Slider:GetPos() return GetSliderPos(self.name) end
function Slider:SetPos(position) SetSliderPos(self.name, position) end
function Slider:SetRange(low, high) SetSliderRange(self.name, low, high) end

List = UIObject:New{}
function List:Clear() ListClear(self.name) end
function List:InsertPicture(path) ListInsertPicture(self.name, path) end
function List:InsertColumn(caption, width) ListInsertColumn(self.name, caption, width) end
function List:InsertItem(row, text, picture) ListInsertItem(self.name, row, text, picture or 0) end
function List:GetSel() return ListGetCurSel(self.name) end
function List:GetItemText(row, column) return ListGetItemText(self.name, row, column) end
function List:Disable(row, disabled) ListDisable(self.name, row, disabled and 1 or 0) end

-- The console's command line: the typed line goes to the console, then the box is ready for the next one.
function ConsoleEnter()
  local line = ConsoleEdit:GetText()
  if line and line ~= "" then ConsoleCmd(line) end
end

-- The main menu.
function ShowMissions()
  Menu:Hide()
  Start:Show()
  ReloadGame() -- lists the missions again, custom maps saved by the editor included
end

function ShowSurvivalMissions()
  SurvivalShow()
end

-- Opens the selected row of a mission list in a mode ("normal" or "survival").
function PlayMission(mode, listName)
  local row = ListGetCurSel(listName)
  if row == nil or row < 0 then return end
  SetGameMode(mode)
  LoadMap(row)
end

-- Plays the selected row's best run back (the list's mode), with the player's input off.
function WatchBestRun(mode, listName)
  local row = ListGetCurSel(listName)
  if row == nil or row < 0 then return end
  SetGameMode(mode)
  WatchReplay(row)
end

-- Saving a best run as an animated picture: the list's selected row (the list's mode), or with no list the
-- mission just won; the player picks the size, then the game plays the run off screen under a progress window.
local animationRow, animationMode = -1, nil
function AskSaveAnimation(mode, listName)
  animationRow, animationMode = -1, nil
  if listName then
    local row = ListGetCurSel(listName)
    if row == nil or row < 0 then return end
    animationRow, animationMode = row, mode
  end
  AnimationAsk:Show()
end

function SaveAnimationOfSize(width)
  AnimationAsk:Hide()
  if animationMode then SetGameMode(animationMode) end
  SaveAnimation(animationRow, width)
end

-- The progress window's Cancel and OK, and its Escape: an export still running stops and leaves no file.
function CloseAnimation()
  CancelAnimation()
  AnimationWindow:Hide()
end

-- The top bar's speed buttons are one group: a mark under the chosen one. Called by the game whenever the
-- speed changes.
function ShowGameSpeed(speed)
  for _, s in ipairs({0, 1, 2, 4}) do
    if s == speed then ShowUI("GameSpeedMark" .. s) else HideUI("GameSpeedMark" .. s) end
  end
end

-- The editor's panel marks the tool in hand under its button ("" when the hand is empty). Called by the
-- editor whenever the tool changes.
local editTools = {"Path", "TurnPoint", "Start", "End", "Engine", "Body", "Color", "Assembly", "Delete"}
function ShowEditTool(tool)
  for _, t in ipairs(editTools) do
    if t == tool then ShowUI("EditToolMark" .. t) else HideUI("EditToolMark" .. t) end
  end
end

-- A run that is over has no speed, hint or pause left to choose: the top bar keeps its readouts and the
-- minimap, and a pause asked while the run was ending goes (there is nothing to resume). Showing the bar for
-- the next run brings the buttons back.
local runControls = { "GameHint", "GameSpeedHold", "GameSpeed1", "GameSpeed2", "GameSpeed4", "GamePause",
  "GameSpeedMark0", "GameSpeedMark1", "GameSpeedMark2", "GameSpeedMark4" }
function EndRunControls()
  for _, name in ipairs(runControls) do HideUI(name) end
  GameQuit:Hide()
end

-- Pause and resume a running mission. (Function names must differ from the widgets' names: "MenuPlay" is a
-- button of the menu.)
function PauseGame()
  GameQuit:Show()
  SetGameState("pause")
end

function ResumeGame()
  Options:Hide()
  GameQuit:Hide()
  SetGameState("working")
end

-- A help panel's OK: the mission goes on.
function CloseHelp(name)
  HideUI(name)
  SetGameState("working")
end

function CloseRuleCard()
  CloseHelp("RuleCard")
end

-- The editor's test run: the map plays as a mission; stopping it (Escape, then "Leave the mission") comes
-- back to the editor with the pieces where they were.
function TestRun()
  if EditRun() == 1 then
    Edit:Hide()
    Game:Show()
  end
end

function LeaveEditor()
  EditQuit:Hide()
  EditClose()
  Edit:Hide()
  SetGameState("pause")
  Menu:Show()
end

-- Options. The lists hold the names of the settings' values, in the settings' order.
local resolutions = { "640 x 480", "800 x 600", "1024 x 768", "1152 x 864", "1280 x 720", "1280 x 768", "1280 x 800",
  "1280 x 960", "1280 x 1024", "1360 x 768", "1400 x 1050", "1440 x 900", "1600 x 900", "1600 x 1024", "1600 x 1200",
  "1680 x 1050", "1920 x 1080" }
local antialiasingNames = { "Off", "2 x", "4 x", "8 x" }
local antialiasingHalves = { 0, 1, 2, 4 } -- the setting divided by two, per row
local antialiasing, antialiasingHalf = {}, {} -- the rows this device can draw, filled when Options opens
local levels = { "Low", "Medium", "High" }
local filters = { "Bilinear", "Trilinear", "Anisotropic" }
local effects = { "Off", "Glow", "Full glow" }
local frameCaps = { "Max 30 fps", "Max 60 fps", "Max 120 fps", "No limit" }
local frameCapValues = { 30, 60, 120, 0 } -- frames a second per row, 0 for none

local function Fill(combo, names, selected)
  combo:Clear()
  for _, name in ipairs(names) do combo:Insert(name) end
  combo:SetSel(selected)
end

local function Clamp(value, low, high)
  if value < low then return low end
  if value > high then return high end
  return value
end

function OptionsLoad()
  local resolution, aa, textures, filter, material, effect, fullscreen, vsync, shadow, brightness = LoadVideoOptions()
  Fill(OptionsResolution, resolutions, Clamp(resolution, 0, #resolutions - 1))
  local aaRow, most = 0, GetMaxAntialiasing()
  antialiasing, antialiasingHalf = {}, {}
  for row, half in ipairs(antialiasingHalves) do
    if half * 2 <= most then
      antialiasing[#antialiasing + 1] = antialiasingNames[row]
      antialiasingHalf[#antialiasingHalf + 1] = half
    end
  end
  for row, half in ipairs(antialiasingHalf) do if half == aa then aaRow = row - 1 end end
  Fill(OptionsAntialiasing, antialiasing, aaRow)
  Fill(OptionsTextures, levels, Clamp(textures, 0, 2))
  -- A software rasteriser is offered no anisotropic filtering: there it would cost most of the frame.
  local mostFilter = GetMaxTextureFilter()
  local offered = {}
  for row = 1, mostFilter + 1 do offered[row] = filters[row] end
  Fill(OptionsFilter, offered, Clamp(filter, 0, mostFilter))
  if mostFilter < 2 then
    SetTextText("OptionsFilterNote", "No anisotropic filtering: this computer draws in software, where it would slow the game to a crawl.")
  else
    SetTextText("OptionsFilterNote", "")
  end
  Fill(OptionsMaterials, levels, Clamp(material, 0, 2))
  Fill(OptionsEffects, effects, Clamp(effect, 0, 2))
  OptionsFullscreen:SetChecked(fullscreen == 1)
  OptionsVsync:SetChecked(vsync == 1)
  -- A cap set by hand (the console's "framecap") shows as the lowest row that allows it.
  local cap, capRow = GetFrameCap(), #frameCapValues - 1
  if cap > 0 then
    for row = #frameCapValues - 1, 1, -1 do if frameCapValues[row] >= cap then capRow = row - 1 end end
  end
  Fill(OptionsFrameCap, frameCaps, capRow)
  OptionsShadows:SetChecked(shadow == 1)
  OptionsBrightness:SetRange(6, 30)
  OptionsBrightness:SetPos(Clamp(math.floor(brightness * 10 + 0.5), 6, 30))
  OptionsSound:SetChecked(IsSound() == 1)
  OptionsSoundVolume:SetRange(0, 100)
  OptionsSoundVolume:SetPos(GetSoundVolume())
  OptionsMusic:SetChecked(IsMusic() == 1)
  OptionsMusicVolume:SetRange(0, 100)
  OptionsMusicVolume:SetPos(GetMusicVolume())
  local mouse, keyboard, tooltip, help = LoadGameOptions()
  OptionsMouse:SetRange(1, 10)
  OptionsMouse:SetPos(Clamp(mouse, 1, 10))
  OptionsKeyboard:SetRange(1, 10)
  OptionsKeyboard:SetPos(Clamp(keyboard, 1, 10))
  OptionsTooltips:SetChecked(tooltip == 1)
  OptionsHelp:SetChecked(help == 1)
  optionsShown = { resolution = resolution, aa = aa, fullscreen = fullscreen, vsync = vsync }
end

local function Flag(check) if check:IsChecked() then return 1 end return 0 end

function OptionsApply()
  local resolution = math.max(OptionsResolution:GetSel(), 0)
  local aa = antialiasingHalf[math.max(OptionsAntialiasing:GetSel(), 0) + 1]
  local fullscreen, vsync = Flag(OptionsFullscreen), Flag(OptionsVsync)
  SaveVideoOptions(resolution, aa, math.max(OptionsTextures:GetSel(), 0), math.max(OptionsFilter:GetSel(), 0),
    math.max(OptionsMaterials:GetSel(), 0), math.max(OptionsEffects:GetSel(), 0), fullscreen, vsync, Flag(OptionsShadows),
    OptionsBrightness:GetPos() / 10)
  SetFrameCap(frameCapValues[math.max(OptionsFrameCap:GetSel(), 0) + 1])
  EnableSound(Flag(OptionsSound))
  SetSoundVolume(OptionsSoundVolume:GetPos())
  EnableMusic(Flag(OptionsMusic))
  SetMusicVolume(OptionsMusicVolume:GetPos())
  SaveConfig()
  SaveGameOptions(OptionsMouse:GetPos(), OptionsKeyboard:GetPos(), Flag(OptionsTooltips), Flag(OptionsHelp))
  local shown = optionsShown or {}
  if shown.resolution ~= resolution or shown.aa ~= aa or shown.fullscreen ~= fullscreen or shown.vsync ~= vsync then
    ResetRender(fullscreen) -- the display is rebuilt with the new mode
  end
end

-- Custom missions shared as codes. The editor's "Copy code" says what it did below its buttons.
function CopyCode()
  SetTextText("EditMessage", EditCopyCode())
end

-- "Paste code" in the mission list: the clipboard is checked at once; a good code asks for a name.
function PasteMissionCode()
  local why = CheckPastedCode()
  PasteWindow:Show()
  if why == "" then
    SetTextText("PasteMessage", "A mission code. Give the new mission a name.")
    SetEditBoxText("PasteName", "")
    ShowUI("PasteNameLabel")
    ShowUI("PasteName")
    ShowUI("PasteAdd")
    PasteName:Activate() -- typing goes into the name at once, and Enter adds the mission
  else
    SetTextText("PasteMessage", why)
    HideUI("PasteNameLabel")
    HideUI("PasteName")
    HideUI("PasteAdd")
  end
end

function AddMissionFromCode()
  local why = AddPastedMission(GetEditBoxText("PasteName"))
  if why == "" then
    PasteWindow:Hide()
  else
    SetTextText("PasteMessage", why)
  end
end

-- "Delete" asks first, and only for the player's own missions.
function AskDeleteMission()
  local row = ListGetCurSel("MapListList")
  if row == nil or row < 0 then return end
  DeleteWindow:Show()
  if ListGetItemText("MapListList", row, 2) == "Custom" then
    SetTextText("DeleteText", "Delete \"" .. ListGetItemText("MapListList", row, 1) .. "\" and its records for good?")
    ShowUI("DeleteYes")
  else
    SetTextText("DeleteText", "Official missions stay; only your own can be deleted.")
    HideUI("DeleteYes")
  end
end

function ConfirmDeleteMission()
  DeleteMission(ListGetCurSel("MapListList"))
  DeleteWindow:Hide()
end

-- The editor's custom maps: opened again from a list, and saved over only after asking.
function ShowOpenMaps()
  EditListMaps("OpenMapList")
  OpenMapWindow:Show()
end

function OpenChosenMap()
  local row = ListGetCurSel("OpenMapList")
  if row == nil or row < 0 then return end
  if EditOpenMap(ListGetItemText("OpenMapList", row, 0)) == 1 then OpenMapWindow:Hide() end
end

function SaveEditedMap()
  local name = EditName:GetText()
  if EditIsCustomMap(name) == 1 then
    SetTextText("ReplaceText", "\"" .. name .. "\" is saved already. Save this map over it? Its record and best run go with the old map.")
    ReplaceWindow:Show()
  else
    EditSaveMap(name)
  end
end

function ReplaceEditedMap()
  EditReplaceMap(EditName:GetText())
  ReplaceWindow:Hide()
end

-- The Controls page. The game calls ShowControls again once the new key is in.
-- Keys used by more than one action are said in place of the hint.
function ShowControls()
  local shared = ListKeys("ControlsList")
  if shared ~= nil and shared ~= "" then
    SetTextText("ControlsHint", shared .. ".")
  else
    SetTextText("ControlsHint", "Pick an action, press Change key, then the new key. Esc stays Back.")
  end
end

function ChangeKey()
  local row = ListGetCurSel("ControlsList")
  if row == nil or row < 0 then return end
  if CaptureKey(row) == 1 then
    ListKeys("ControlsList")
    SetTextText("ControlsHint", "Press the new key for this action (Esc keeps the old one).")
  end
end

-- Escape on the Controls page: it stops waiting for a key first; otherwise the page closes.
function ControlsEscape()
  if CaptureKey(-1) == 1 then ShowControls() else CloseControls() end
end

-- The Controls page covers Options, which it was opened from.
function CloseControls()
  Controls:Hide()
end
