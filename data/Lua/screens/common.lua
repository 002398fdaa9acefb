-- What the shell's screens share, and the level's in-game menu with them: the
-- depths on a screen, a heading, a button, a line of text, and Escape as a
-- "Back" button's key.

-- Depths on a screen: its background picture, then what moves over it, then
-- the controls on top.
DEPTH_OVER_BACKGROUND = 1
DEPTH_TITLE = 2
DEPTH_CONTROLS = 3

-- A screen's heading: a text of the text table, centred at the top.
function AddHeading(screen, key)
  local heading = CreateTextEntity('data/Font/main.fnt', key)
  heading:SetTextAlignment(10)
  heading:SetXY(512, 56)
  heading:SetZ(DEPTH_TITLE)
  screen:AttachElement(heading)
  return heading
end

-- A button of the shell screens: label, top-left corner, and the global
-- function its press calls. The button's pictures and caption are centred on
-- its position; a press sounds. A menu screen hears the mouse come over its
-- buttons and sounds that too.
function AddButton(screen, caption, x, y, handler, listener)
  local button = CreateButton('Button', 'ButtonOver', 'ButtonDown', caption, listener)
  button:SetActionSound('OnButtonPress')
  button:SetZ(DEPTH_CONTROLS)
  button:SetXY(x + 110, y + 26)
  button:SetRect(x, y, 220, 52)
  button:SetTitle(caption)
  button:SetAction(handler)
  screen:AttachElement(button)
  return button
end

-- Escape, as the key of a "Back" button.
ESCAPE_KEY = 27

-- A line of text on a screen, centred on (x, y), as it is given (not a key
-- of the text table).
function AddLine(screen, text, x, y, color)
  local line = CreateTextEntityWOLocalization('data/Font/options.fnt', text)
  line:SetTextAlignment(10)
  line:SetXY(x, y)
  line:SetZ(DEPTH_CONTROLS)
  if color then line:SetColor(color) end
  screen:AttachElement(line)
  return line
end
