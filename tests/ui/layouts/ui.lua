-- The widget classes the test layouts need: every object knows its widget's name and can show and hide it.
-- Scripts record what they did in `log`, so tests can read it back.
Widget = {}
function Widget:New(o)
  o = o or {}
  setmetatable(o, self)
  self.__index = self
  return o
end
function Widget:Show() ShowUI(self.name) end
function Widget:Hide() HideUI(self.name) end

Window = Widget:New{}
Picture = Widget:New{}
Text = Widget:New{}
Button = Widget:New{}
CheckButton = Widget:New{}
EditBox = Widget:New{}
Progress = Widget:New{}
ComboBox = Widget:New{}
Slider = Widget:New{}
List = Widget:New{}

log = ""
function Log(s) log = log .. s .. ";" end
