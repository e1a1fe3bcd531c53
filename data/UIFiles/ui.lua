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
