-- The options over the hidden menu: music and sound sliders, and the full
-- screen and custom cursor boxes. Each control shows the current player's
-- preference and writes its change straight back to it.

-- A label starting at x, its line centred on y; the font by the name the
-- application preloads it under, so the label shares its settings.
local function AddOptionLabel(screen, text, x, y)
  local label = CreateTextEntityWOLocalization('data/Font/options.fnt', text)
  label:SetTextAlignment(0)
  label:SetXY(x, y)
  screen:AttachElement(label)
end

local function AddSlider(screen, x, y, value, handler)
  local slider = CreateSlider()
  slider:SetRect(x, y, 300, 28)
  slider:SetKnobSize(28)
  slider:SetBackgroundTexture('data\\Texture\\GUI\\Controls\\SliderTrack.png')
  slider:SetKnobTexture('data\\Texture\\GUI\\Controls\\SliderThumb.png')
  slider:SetValue(value)
  slider:SetAction(handler)
  screen:AttachElement(slider)
  return slider
end

local function AddCheckBox(screen, x, y, on, handler)
  local box = CreateCheckBox()
  box:SetRect(x, y, 32, 32)
  box:SetOnTexture('data\\Texture\\GUI\\Controls\\CheckBoxOn.png')
  box:SetOffTexture('data\\Texture\\GUI\\Controls\\CheckBoxOff.png')
  box:SetState(on and 1 or 0)
  box:SetAction(handler)
  screen:AttachElement(box)
  return box
end

function OnOptions()
  Log('OnOptions')
  OPTIONS = CreateScreen()
  OPTIONS:CreateAnimation('data\\Texture\\Screens\\Menu.jpg'):SetXY(512, 384)
  AddHeading(OPTIONS, 'OPTIONS')
  -- One column in the middle of the screen, as wide as a slider.
  local left = 512 - 150
  AddOptionLabel(OPTIONS, 'Music', left, 160)
  MUSIC_SLIDER = AddSlider(OPTIONS, left, 200, GM:GetMusicVolume(), 'OnMusicVolume')
  AddOptionLabel(OPTIONS, 'Sound', left, 260)
  SOUND_SLIDER = AddSlider(OPTIONS, left, 300, GM:GetSoundVolume(), 'OnSoundVolume')
  AddOptionLabel(OPTIONS, 'Full screen', left + 50, 416)
  FULL_SCREEN_BOX = AddCheckBox(OPTIONS, left, 400, GM:GetFullScreen(), 'OnFullScreenBox')
  AddOptionLabel(OPTIONS, 'Custom cursor', left + 50, 496)
  CURSOR_BOX = AddCheckBox(OPTIONS, left, 480, GM:GetShowCustomCursor(), 'OnCustomCursorBox')
  AddButton(OPTIONS, 'Back', 780, 700, 'OnOptionsBack'):SetKeyEquivalent(ESCAPE_KEY)
  -- The menu draws on a higher layer and its buttons would still take the
  -- mouse: it fades out (its buttons pause) and fades in again when it gets
  -- the focus back.
  MENU:ScreenHide()
  GM:SetCurrentScreen(OPTIONS)
end

function OnMusicVolume() GM:SetMusicVolume(MUSIC_SLIDER:GetValue()) end
function OnSoundVolume() GM:SetSoundVolume(SOUND_SLIDER:GetValue()) end
-- A switch the application refuses (windowed on a desktop no larger than the
-- window) leaves the screen as it was: the box and the player's preference
-- go back to what the screen shows.
function OnFullScreenBox()
  local wanted = FULL_SCREEN_BOX:GetState() == 1
  Log('OnFullScreenBox ' .. tostring(wanted))
  GM:SetFullScreen(wanted)
  if APP:IsFullScreen() ~= wanted then
    GM:SetFullScreen(APP:IsFullScreen())
    FULL_SCREEN_BOX:SetState(APP:IsFullScreen() and 1 or 0)
  end
end
function OnCustomCursorBox()
  local show = CURSOR_BOX:GetState() == 1
  Log('OnCustomCursorBox ' .. tostring(show))
  GM:SetShowCustomCursor(show)
end

function OnOptionsBack()
  LogFloat(GM:GetMusicVolume())
  Log('OnOptionsBack')
  GM:SetCurrentScreen(MENU)
  OPTIONS:ScreenDestroy()
  OPTIONS = nil
  MUSIC_SLIDER = nil
  SOUND_SLIDER = nil
  FULL_SCREEN_BOX = nil
  CURSOR_BOX = nil
end
