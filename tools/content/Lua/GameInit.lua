-- The sample game's start: a logo, the loading screen, the players
-- screen (new, delete, OK, scrolling; names typed into a text field) and the
-- menu (options, credits, exit).
function PreloadSounds()
  LoadSound('MouseOver', 'data\\Sound\\MouseOver.wav')
  LoadSound('OnButtonPress', 'data\\Sound\\OnButtonPress.wav')
  LoadSound('BtnPress', 'data\\Sound\\BtnPress.wav')
end

-- What the application and the console tell the scripts.
function AppFocusLost() end
function AppFocusGain() end
function FullScreenChange() end
function RegisterConsoleCommands() end
-- A message for the player: 57 is the refused switch to windowed mode.
function DisplayMessage(caption, text, code)
  Log('DisplayMessage ' .. code .. ' ' .. caption .. ': ' .. text)
end

-- A button of the shell screens: label, top-left corner, and the global
-- function its press calls. The button's pictures and caption are centred on
-- its position.
function AddButton(screen, caption, x, y, handler)
  local button = CButtonExEntity('Button', 'ButtonOver', 'ButtonDown', caption, nil)
  button:SetXY(x + 110, y + 26)
  button:SetRect(x, y, 220, 52)
  button:SetTitle(caption)
  button:SetAction(handler)
  screen:AttachElement(button)
  return button
end

function ShowLogo()
  local logo = CreateLogoScreen('logo')
  logo:SetLogo('data\\Texture\\Logos\\Tolvane.png')
  logo:SetDuration(LOGO_SECONDS or 3)
  logo:Show()
  GM:SetCurrentScreen(logo)
end

function ShowLoading()
  local loading = CreateLoadScreen('loading')
  loading:CreateAnimation('data\\Texture\\Screens\\Menu.jpg'):SetXY(512, 384)
  loading:CreateAnimation('data\\Texture\\Logos\\Quillbury.png'):SetXY(512, 300)
  -- A frame over a fill that grows inside its 5-pixel margins, above the
  -- prompt.
  local bar = CreateProgressBar()
  bar:SetRect(312, 620, 400, 24)
  bar:SetBackgroundTexture('data\\Texture\\GUI\\Controls\\ProgressBack.png')
  bar:SetProgressTexture('data\\Texture\\GUI\\Controls\\ProgressFill.png')
  loading:SetProgressBar(bar)
  loading:Show()
  GM:SetCurrentScreen(loading)
end

function ShowPlayers()
  PLAYERS = CreatePlayersScreen()
  NAME_FIELD = CreateTextField()
  NAME_FIELD:SetRect(352, 120, 320, 40)
  NAME_FIELD:SetEditable(true)
  PLAYERS:AttachElement(NAME_FIELD)
  -- Left of the players list, which takes the lower right of the screen
  -- and would cover any button under it.
  AddButton(PLAYERS, 'New', 40, 420, 'OnNewPlayer')
  AddButton(PLAYERS, 'Delete', 40, 500, 'OnDeletePlayer')
  AddButton(PLAYERS, 'Up', 270, 420, 'OnScrollUp')
  AddButton(PLAYERS, 'Down', 270, 500, 'OnScrollDown')
  AddButton(PLAYERS, 'OK', 40, 680, 'OnPlayersOK')
  GM:SetCurrentScreen(PLAYERS)
end

function OnNewPlayer()
  if GM:AddPlayer(NAME_FIELD:GetText()) then
    GM:SetCurrPlayer(NAME_FIELD:GetText())
    NAME_FIELD:SetText('')
    PLAYERS:ReloadData()
  end
end

function OnDeletePlayer()
  GM:DeletePlayer(PLAYERS:GetSelectedPlayer())
  PLAYERS:ReloadData()
end

function OnScrollUp()
  if PLAYERS:ScrollUpEnabled() then PLAYERS:ScrollUp() end
end

function OnScrollDown()
  if PLAYERS:ScrollDownEnabled() then PLAYERS:ScrollDown() end
end

function OnPlayersOK()
  if PLAYERS:GetSelectedPlayer() == '' then return end
  PLAYERS:PerformOK()
  PLAYERS:ScreenDestroy()
  ShowMenu()
end

function ShowMenu()
  MENU = CreateMenuScreen('menu')
  MENU:CreateAnimation('data\\Texture\\Screens\\Menu.jpg'):SetXY(512, 384)
  AddButton(MENU, 'Play', 402, 340, 'OnPlay')
  AddButton(MENU, 'Options', 402, 420, 'OnOptions')
  AddButton(MENU, 'Credits', 402, 500, 'OnCredits')
  AddButton(MENU, 'Exit', 402, 580, 'OnExit')
  GM:SetCurrentScreen(MENU)
end

-- The menu gives way to the level; finding everything brings a new menu.
function OnPlay()
  MENU:ScreenDestroy()
  MENU = nil
  load_level('data\\Lua\\Levels\\Study.lua')
end

-- The options: each control shows the current player's preference and
-- writes its change straight back to it.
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
  OPTIONS = CreateScreen()
  OPTIONS:CreateAnimation('data\\Texture\\Screens\\Menu.jpg'):SetXY(512, 384)
  AddOptionLabel(OPTIONS, 'Music', 660, 160)
  MUSIC_SLIDER = AddSlider(OPTIONS, 660, 200, GM:GetMusicVolume(), 'OnMusicVolume')
  AddOptionLabel(OPTIONS, 'Sound', 660, 260)
  SOUND_SLIDER = AddSlider(OPTIONS, 660, 300, GM:GetSoundVolume(), 'OnSoundVolume')
  AddOptionLabel(OPTIONS, 'Full screen', 710, 416)
  FULL_SCREEN_BOX = AddCheckBox(OPTIONS, 660, 400, GM:GetFullScreen(), 'OnFullScreenBox')
  AddOptionLabel(OPTIONS, 'Custom cursor', 710, 496)
  CURSOR_BOX = AddCheckBox(OPTIONS, 660, 480, GM:GetShowCustomCursor(), 'OnCustomCursorBox')
  AddButton(OPTIONS, 'Back', 780, 700, 'OnOptionsBack')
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
  GM:SetFullScreen(wanted)
  if APP:IsFullScreen() ~= wanted then
    GM:SetFullScreen(APP:IsFullScreen())
    FULL_SCREEN_BOX:SetState(APP:IsFullScreen() and 1 or 0)
  end
end
function OnCustomCursorBox() GM:SetShowCustomCursor(CURSOR_BOX:GetState() == 1) end

function OnOptionsBack()
  GM:SetCurrentScreen(MENU)
  OPTIONS:ScreenDestroy()
  OPTIONS = nil
  MUSIC_SLIDER = nil
  SOUND_SLIDER = nil
  FULL_SCREEN_BOX = nil
  CURSOR_BOX = nil
end

function OnCredits()
  local credits = CreateCreditsScreen()
  AddButton(credits, 'Back', 780, 700, 'OnCreditsBack')
  CREDITS = credits
  MENU:ScreenHide()
  GM:SetCurrentScreen(credits)
end

function OnCreditsBack()
  CREDITS:ButtonPress('Back')
  GM:SetCurrentScreen(MENU)
end

function OnExit()
  APP:PerformExit()
end

function ScreenDidFinish(screen)
  local name = screen:GetName()
  if name == 'logo' then
    ShowLoading()
  elseif name == 'loading' then
    ShowPlayers()
  end
end

function StartApplication()
  Log(GetString('TITLE'))
  ShowLogo()
end
