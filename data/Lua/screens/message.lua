-- A message for the player in a window over whatever screen is up: its
-- caption and text as they are given (already in the player's language),
-- and OK. A click anywhere, Enter or Escape closes it. The screen under it
-- stands still meanwhile, its keys and buttons with it, and goes on as it
-- was once the message is closed.

-- Above every other window and note of the game.
MESSAGE_LAYER = 70000
MESSAGE_COLOR = 'FF4A2A10'
ENTER_KEY = 13

-- The window's picture is 420 x 260 at its own size: it widens for a long
-- line and grows for more than two lines, its middle staying where it is.
local WINDOW_WIDTH, WINDOW_HEIGHT = 420, 260
local WINDOW_MARGIN = 50
local LINE_HEIGHT = 27

-- The screen under the message goes on, and gets the focus back unless
-- something else was made current meanwhile; one that kept the focus goes
-- on with it. It goes on from the next frame: older than the message, it
-- has had its update of this frame already, so the key or click that
-- closes the message does not reach it.
function OnMessageClosed()
  if not MESSAGE then return end
  Log('OnMessageClosed')
  local current = GM:GetCurrentScreen()
  local focused = current ~= nil and current:GetName() == 'message'
  local under = MESSAGE_UNDER
  if MESSAGE_STOPPED_UNDER then under:Go() end
  MESSAGE:ScreenDestroy()
  MESSAGE, MESSAGE_UNDER, MESSAGE_STOPPED_UNDER, MESSAGE_UNDER_KEEPS_FOCUS = nil, nil, nil, nil
  if under and focused then GM:SetCurrentScreen(under) end
end

-- A message while another one is up takes its place, over the same screen.
function ShowMessageWindow(caption, text)
  if MESSAGE then
    MESSAGE:ScreenDestroy()
  else
    -- The screen with the focus, mostly the current one. An overlay may
    -- hold the focus over that (the pause over a level) and close when it
    -- loses it: it keeps the focus, and stands still like any other.
    MESSAGE_UNDER = GetFocusedScreen() or GM:GetCurrentScreen()
    MESSAGE_UNDER_KEEPS_FOCUS = MESSAGE_UNDER ~= GM:GetCurrentScreen()
    -- A screen's buttons answer their keys and the mouse without the focus:
    -- stopped, they wait for the message; one stopped already stays so.
    MESSAGE_STOPPED_UNDER = MESSAGE_UNDER ~= nil and not MESSAGE_UNDER:IsPaused()
    if MESSAGE_STOPPED_UNDER then MESSAGE_UNDER:Stop() end
  end
  MESSAGE = CreateScreen()
  MESSAGE:SetName('message')
  MESSAGE:SetLayer(MESSAGE_LAYER)
  local window = MESSAGE:CreateAnimation('data\\Texture\\GUI\\Window04.png')
  window:SetXY(512, 384)
  local body = AddLine(MESSAGE, text, 512, 0, MESSAGE_COLOR)
  local lines = select(2, text:gsub('\n', '')) + 1
  local extra = math.max(0, lines - 2) * LINE_HEIGHT
  local height = WINDOW_HEIGHT + extra
  local top = 384 - height / 2
  window:SetScaleX(math.max(1, (body:GetWidth() + 2 * WINDOW_MARGIN) / WINDOW_WIDTH))
  window:SetScaleY(height / WINDOW_HEIGHT)
  local heading = CreateTextEntityWOLocalization('data/Font/main.fnt', caption)
  heading:SetTextAlignment(10)
  heading:SetXY(512, top + 42)
  heading:SetZ(DEPTH_CONTROLS)
  heading:SetColor(MESSAGE_COLOR)
  MESSAGE:AttachElement(heading)
  body:SetXY(512, top + 92 + extra / 2)
  AddButton(MESSAGE, GetString('MESSAGE_OK'), 402, top + height - 80, 'OnMessageClosed'):SetKeyEquivalent(ENTER_KEY)
  -- Under the button, the whole screen: a click anywhere, or Escape.
  local anywhere = CreateTextEntityWOLocalization('data/Font/options.fnt', '')
  anywhere:SetRect(0, 0, 1024, 768)
  anywhere:SetZ(DEPTH_OVER_BACKGROUND)
  anywhere:SetActionSound('OnButtonPress')
  anywhere:SetAction('OnMessageClosed')
  anywhere:SetKeyEquivalent(ESCAPE_KEY)
  MESSAGE:AttachElement(anywhere)
  if not MESSAGE_UNDER_KEEPS_FOCUS then GM:SetCurrentScreen(MESSAGE) end
end
