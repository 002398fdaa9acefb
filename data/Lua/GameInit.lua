-- The sample game's start: a logo, a short title movie, the loading screen,
-- the players screen (new, delete, OK, scrolling; names typed into a text
-- field) and the menu (options, credits, exit).
-- The sounds of the buttons and of the levels' moments: an object found, a
-- press that finds nothing, a tool picked up, the chest, the locked door, the
-- hint (which the play field plays by this name) and a level completed.
function PreloadSounds()
  for _, name in ipairs({ 'MouseOver', 'OnButtonPress', 'BtnPress', 'Wind', 'ObjectFound', 'WrongClick',
      'ToolPick', 'ChestOpen', 'Door', 'hint', 'LevelComplete' }) do
    LoadSound(name, 'data\\Sound\\' .. name .. '.wav')
  end
  LoadMusic('Theme', 'data\\Music\\Theme.ogg')
end

-- What the application tells the scripts. While the window is away the
-- level's music rests and the game's timed actions wait; both come back with
-- the window.
function AppFocusLost()
  Log('AppFocusLost')
  if THEME then THEME:Stop(true) end
  GTimerPause()
end

function AppFocusGain()
  Log('AppFocusGain')
  if THEME then THEME:Play(true) end
  if GTimerPaused() then GTimerContinue() end
end

-- The window switched between full screen and windowed by Alt+Enter: the
-- options' check box shows the mode the window is in now.
function FullScreenChange()
  local full = APP:IsFullScreen()
  Log('FullScreenChange ' .. tostring(full))
  if FULL_SCREEN_BOX then FULL_SCREEN_BOX:SetState(full and 1 or 0) end
end

-- The tester's console (the key left of 1): "find <object>" finds a hidden
-- object of the level being played, as a click on it would.
function RegisterConsoleCommands()
  Log('RegisterConsoleCommands')
  Console:RegisterCommand('find')
end

function ProcessConsoleCommand(line)
  Log('ProcessConsoleCommand ' .. line)
  local words = ExplodeString(' ', line)
  local command = words:size() > 0 and words:get(0) or ''
  local argument = words:size() > 1 and words:get(1) or ''
  if command ~= 'find' then return 'unknown command: ' .. line end
  if argument == '' then return 'find <object name>' end
  if not play_field then return 'no level is being played' end
  local object = play_field:GetObject(argument)
  if not object then return 'no object ' .. argument end
  play_field:OnObjectFound(object)
  return 'found ' .. argument
end
-- A message for the player: 57 is the refused switch to windowed mode.
function DisplayMessage(caption, text, code)
  Log('DisplayMessage ' .. code .. ' ' .. caption .. ': ' .. text)
end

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

function ShowLogo()
  local logo = CreateLogoScreen('logo')
  logo:SetLogo('data\\Texture\\Logos\\Tolvane.png')
  logo:SetDuration(LOGO_SECONDS or 3)
  logo:Show()
  GM:SetCurrentScreen(logo)
end

-- The title movie: the game's title on a dark card for a few seconds (a key
-- cuts it short). Its pictures form a resource group of their own, loaded
-- as it starts and freed once it has finished.
INTRO_GROUP = 1

function ShowMovie()
  MOVIE = CreateMovieScreen('movie')
  MOVIE:Precache(INTRO_GROUP)
  MOVIE:CreateAnimationByRef('IntroCard'):SetXY(512, 384)
  MOVIE:SetDuration(MOVIE_SECONDS or 3)
  MOVIE:SetFadesOutOnEnd(true)
  MOVIE:Show()
  GM:SetCurrentScreen(MOVIE)
  Log('ShowMovie')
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

-- The players screen's notes, in a pale amber over the dimmed picture.
NOTE_COLOR = 'FFFFD890'

-- A note for the player on the screen, as it is logged.
local function AddNote(screen, text, y)
  Log('Note ' .. text)
  return AddLine(screen, text, 512, y, NOTE_COLOR)
end

-- What the start found wrong with the saved games, under the list: a
-- damaged players list rebuilt from the players' own saved games, and the
-- players whose saved game could not be read.
local function TellLoadResult(screen)
  if GM.last_players_load_result_ == 'profiles list corrupted' then
    AddNote(screen, GetString('PLAYERS_RESTORED') .. ' ' .. GM:GetRestoredPlayersCount(), 590)
  end
  local dropped = GM:GetDroppedPlayers()
  if dropped:size() == 0 then return end
  local names = {}
  for i = 0, dropped:size() - 1 do names[#names + 1] = dropped:get(i) end
  AddNote(screen, GetString('PLAYERS_DROPPED'), 620)
  AddNote(screen, table.concat(names, ', '), 648)
end

-- The players screen, first on the way to the menu; reached from the menu,
-- it has a "Back" (Escape) that returns there with the player unchanged.
-- The first one also tells what the start found wrong with the saved games,
-- once.
function ShowPlayers(fromMenu)
  PLAYERS = CreatePlayersScreen()
  -- The menu's picture, dimmed so the names stand out, and a faint box
  -- under the name field, whose white letters show the name being typed.
  local backdrop = PLAYERS:CreateAnimation('data\\Texture\\Screens\\Menu.jpg')
  backdrop:SetXY(512, 384)
  backdrop:SetZ(-1)
  backdrop:SetOpacity(0.5)
  -- The box holds the longest name of the widest letters in the list's
  -- font: 32 of 27 pixels and the caret.
  local box = PLAYERS:CreateAnimation('data\\Texture\\GUI\\Controls\\TextField.png')
  box:SetXY(512, 140)
  box:SetZ(-0.5)
  box:SetOpacity(0.3)
  AddHeading(PLAYERS, 'WHO_IS_PLAYING')
  NAME_FIELD = CreateTextField()
  NAME_FIELD:SetRect(72, 120, 880, 40)
  NAME_FIELD:SetEditable(true)
  NAME_FIELD:SetAttribute('data/Font/default.fnt', 'Font name')
  -- One letter more than a profile's name may have gets in, so that
  -- OnNameChanged sees it, takes it back and says why.
  NAME_FIELD:SetMaxLength(GM:GetMaxNameLength() + 1)
  PLAYERS:AttachElement(NAME_FIELD)
  NotificationCenter:AddObserver('OnNameChanged', 'TextChanged', NAME_FIELD)
  -- Why a name was refused, under the field.
  NAME_NOTE = AddLine(PLAYERS, '', 512, 184, NOTE_COLOR)
  if not fromMenu then TellLoadResult(PLAYERS) end
  -- Beside the players list (x 297 to 727, y 209 to 559), whose rows take
  -- the clicks over them and would cover any button under them: the
  -- profile's buttons on its left, the scroll buttons on its right.
  PLAYERS_BUTTONS = {
    AddButton(PLAYERS, 'New', 40, 420, 'OnNewPlayer'),
    AddButton(PLAYERS, 'Delete', 40, 500, 'OnDeletePlayer'),
    AddButton(PLAYERS, 'Up', 764, 420, 'OnScrollUp'),
    AddButton(PLAYERS, 'Down', 764, 500, 'OnScrollDown'),
    AddButton(PLAYERS, 'OK', 40, 680, 'OnPlayersOK') }
  if fromMenu then
    local back = AddButton(PLAYERS, 'Back', 764, 680, 'OnPlayersBack')
    back:SetKeyEquivalent(ESCAPE_KEY)
    table.insert(PLAYERS_BUTTONS, back)
  end
  -- The studio's mark in the upper right corner: the letters of its
  -- picture, without the line under them.
  local mark = CreateSprite()
  mark:SetSprite('data\\Texture\\Logos\\TolvaneMini.png')
  local part = mark:GetTextureRect()
  part.y2 = part.y2 * 0.65
  mark:SetTextureRect(part)
  mark:SetHotSpot(part.x2 / 2, part.y2 / 2)
  mark:SetXY(930, 48)
  mark:AttachTo(PLAYERS)
  -- It drifts in from the right along a gentle curve in its first second.
  local drift = CreateAnimationEffector()
  MakePositionKeysBySpline(drift, Vector(1100, 20), Vector(1040, 90), Vector(930, 48), Vector(980, 10), 16, 1, 0)
  drift:SetAnimationTime(1)
  drift:AttachTo(mark)
  drift:Play()
  GM:SetCurrentScreen(PLAYERS)
  -- The keys go to this screen's field while it is up.
  SetFocusTo(PLAYERS)
end

-- A refusal's note lasts until the name changes; a letter past the longest
-- name is taken back at once, and the note says why.
function OnNameChanged(notification)
  local name = NAME_FIELD:GetText()
  local longest = GM:GetMaxNameLength()
  if name:len() <= longest then
    NAME_NOTE:SetText('')
    return
  end
  NAME_FIELD:SetText(name:sub(1, longest))
  Log('NameRefused NAME_TOO_LONG')
  NAME_NOTE:SetText(string.format(GetString('NAME_TOO_LONG'), longest))
end

-- A name is refused when it is blank, when a player has it already (in any
-- letter case) or when it could not name a file ("." alone); the note under
-- the field says which.
function OnNewPlayer()
  local name = NAME_FIELD:GetText()
  if GM:AddPlayer(name) then
    Log('OnNewPlayer ' .. name)
    NAME_NOTE:SetText('')
    GM:SetCurrPlayer(name)
    NAME_FIELD:SetText('')
    PLAYERS:ReloadData()
    return
  end
  local why = 'NAME_REFUSED'
  if not name:find('[^ ]') then
    why = 'NAME_EMPTY'
  elseif GM:GetPlayer(name) then
    why = 'NAME_TAKEN'
  end
  Log('NameRefused ' .. why)
  NAME_NOTE:SetText(GetString(why))
end

-- Delete first asks, over the players screen, whether the chosen player
-- and their progress are to go: "Keep" (or Escape) leaves them.
function OnDeletePlayer()
  local name = PLAYERS:GetSelectedPlayer()
  if name == '' or not GM:GetPlayer(name) or CONFIRM_DELETE then return end
  Log('AskDeletePlayer ' .. name)
  CONFIRM_DELETE = CreateScreen()
  CONFIRM_DELETE:SetLayer(50000)
  CONFIRM_DELETE:CreateAnimation('data\\Texture\\GUI\\Window04.png'):SetXY(512, 384)
  AddLine(CONFIRM_DELETE, name, 512, 296, 'FF4A2A10')
  AddLine(CONFIRM_DELETE, GetString('DELETE_PLAYER'), 512, 330, 'FF4A2A10')
  AddButton(CONFIRM_DELETE, 'Keep', 402, 364, 'OnKeepPlayer'):SetKeyEquivalent(ESCAPE_KEY)
  AddButton(CONFIRM_DELETE, 'Delete', 402, 436, 'OnConfirmDeletePlayer')
  DELETE_NAME = name
  -- The players screen's buttons, its Escape among them, wait for the answer.
  for _, button in ipairs(PLAYERS_BUTTONS) do button:SetEnabled(false) end
  GM:SetCurrentScreen(CONFIRM_DELETE)
end

local function CloseDeleteQuestion()
  for _, button in ipairs(PLAYERS_BUTTONS) do button:SetEnabled(true) end
  CONFIRM_DELETE:ScreenDestroy()
  CONFIRM_DELETE, DELETE_NAME = nil, nil
  GM:SetCurrentScreen(PLAYERS)
  SetFocusTo(PLAYERS)
end

function OnKeepPlayer()
  Log('OnKeepPlayer ' .. DELETE_NAME)
  CloseDeleteQuestion()
end

-- Deleting the current player makes the first one left current.
function OnConfirmDeletePlayer()
  local name = DELETE_NAME
  CloseDeleteQuestion()
  if GM:DeletePlayer(name) then
    Log('OnDeletePlayer ' .. name)
    PLAYERS:ReloadData()
  end
end

-- The list shows ten players at a time.
function OnScrollUp()
  if PLAYERS:ScrollUpEnabled() then
    PLAYERS:ScrollUp()
    Log('OnScrollUp')
  end
end

function OnScrollDown()
  if PLAYERS:ScrollDownEnabled() then
    PLAYERS:ScrollDown()
    Log('OnScrollDown')
  end
end

-- A deleted player may still be the list's last choice: only a player that
-- exists goes on to the menu.
function OnPlayersOK()
  local name = PLAYERS:GetSelectedPlayer()
  if name == '' or not GM:GetPlayer(name) then return end
  Log('OnPlayersOK ' .. name)
  LogInt(GM:GetProfilesCount())
  ReleaseFocus(PLAYERS)
  PLAYERS:PerformOK()
  PLAYERS:ScreenDestroy()
  PLAYERS, PLAYERS_BUTTONS, NAME_NOTE = nil, nil, nil
  ShowMenu()
end

-- Back to the menu with the player who was playing, while they still exist.
function OnPlayersBack()
  local current = GM:GetCurrPlayer()
  if not current or not GM:GetPlayer(current.name) then return end
  Log('OnPlayersBack')
  ReleaseFocus(PLAYERS)
  PLAYERS:ScreenDestroy()
  PLAYERS, PLAYERS_BUTTONS, NAME_NOTE = nil, nil, nil
  ShowMenu()
end

-- Mist drifting slowly along the foot of the menu's picture: a texture
-- that repeats sideways, scrolled by a texture effector.
local function AddMenuMist(screen)
  local mist = screen:CreateAnimation('data\\Texture\\Screens\\MenuMist.png')
  mist:SetXY(512, 700)
  mist:SetZ(DEPTH_OVER_BACKGROUND)
  local effector = CreateTextureEffector()
  effector:AttachToAnimation(mist)
  effector:SetSpeed(MIST_SPEED or 24)
  effector:Play()
end

-- The game's title composed over the menu: the title drops in and settles
-- with a slow sway, and the studio's mark, hanging on the title, follows it.
local function AddMenuTitle(screen)
  local title = CreateCompositionElement('data\\Texture\\Logos\\Quillbury.png')
  title:SetName('Title')
  title:SetHotSpot(255, 86)
  local moves = title:GetEffector()
  moves:SetKey(1, 0, 512)
  moves:SetKey(2, 0, 40)
  moves:SetKey(2, 0.8, 170)
  moves:SetKey(4, 0, 0)
  moves:SetKey(4, 0.8, 1)
  moves:SetKey(3, 0.8, 0)
  moves:SetKey(3, 2.4, 0.03)
  moves:SetKey(3, 4.0, -0.03)
  moves:SetKey(3, 4.8, 0)
  local studio = CreateCompositionElement('data\\Texture\\Logos\\TolvaneMini.png')
  studio:SetName('Studio')
  studio:SetHotSpot(75, 26)
  local follows = studio:GetEffector()
  follows:SetKey(1, 0, 420)
  follows:SetKey(2, 0, 200)
  follows:SetKey(4, 0, 0)
  follows:SetKey(4, 0.8, 0)
  follows:SetKey(4, 1.4, 1)
  local sequence = CreateCompositionSequence()
  sequence:AddElement(title)
  sequence:AddElement(studio)
  sequence:RegisterParentInfo('Studio', 'Title')
  sequence:SetDuration(4.8)
  sequence:SetDestroysOnEnd(false)
  sequence:SetEndAction('OnMenuTitleSettled')
  sequence:SetZ(DEPTH_TITLE)
  -- The dropping title stays in the picture's top band, off the buttons.
  sequence:SetClippingRect(0, 0, 1024, 330)
  sequence:AttachTo(screen)
  sequence:Play()
  MENU_TITLE = sequence
end

function OnMenuTitleSettled(sequence)
  Log('OnMenuTitleSettled')
end

function ShowMenu()
  MENU = CreateMenuScreen('menu')
  MENU:CreateAnimation('data\\Texture\\Screens\\Menu.jpg'):SetXY(512, 384)
  AddMenuMist(MENU)
  AddMenuTitle(MENU)
  -- P plays from the menu as the button does.
  AddButton(MENU, 'Play', 402, 340, 'OnPlay', MENU):SetKeyEquivalent(80)
  AddButton(MENU, 'Options', 402, 420, 'OnOptions', MENU)
  AddButton(MENU, 'Credits', 402, 500, 'OnCredits', MENU)
  AddButton(MENU, 'Exit', 402, 580, 'OnExit', MENU)
  -- Who plays, with a way to the players screen, and how far they are.
  local player = GM:GetCurrPlayer()
  if player then
    AddLine(MENU, GetString('MENU_PLAYING') .. player.name, 150, 36)
    local done = player.m_gameState:HasState('StudyDone')
    AddLine(MENU, GetString(done and 'MENU_STUDY_DONE' or 'MENU_STUDY_OPEN'), 874, 36)
  end
  AddButton(MENU, 'Players', 24, 700, 'OnMenuPlayers', MENU)
  GM:SetCurrentScreen(MENU)
  Log('ShowMenu')
  -- The theme fades in under the menu; a level plays its own.
  PlayMusic('Theme', true)
  Log('Music ' .. GetCurrentMusicTrackName())
end

function OnMenuPlayers()
  if OPTIONS or CREDITS then return end
  Log('OnMenuPlayers')
  MENU_TITLE = nil
  MENU:ScreenDestroy()
  MENU = nil
  ShowPlayers(true)
end

-- The menu gives way to the level; finding everything brings a new menu.
-- The Play key does nothing while the options or the credits are open.
function OnPlay()
  if OPTIONS or CREDITS then return end
  Log('OnPlay')
  StopMusic('Theme', true)
  MENU_TITLE = nil
  MENU:ScreenDestroy()
  MENU = nil
  load_level('data\\Lua\\Levels\\Study.lua')
end

-- A level won is kept in the current player's game state, saved with the
-- player's profile.
function MarkLevelDone(name)
  local state = GetGameManager():GetCurrPlayer().m_gameState
  local flag = name .. 'Done'
  if state:HasState(flag) then state:SetState(flag, '1') else state:AddState(flag, '1') end
  if state:GetState(flag):Get(0) == '1' then Log('Level done ' .. name) end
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

-- The credits roll once over the hidden menu and give it back at their end
-- or on "Back"; a button opens the studio's web page.
function OnCredits()
  Log('OnCredits')
  MENU:ScreenHide()
  local credits = CreateCreditsScreen()
  -- The menu's picture, dimmed and mirrored (the same room seen from its
  -- other side), under the list the screen draws itself.
  local backdrop = credits:CreateAnimation('data\\Texture\\Screens\\Menu.jpg')
  backdrop:GetAnimation():SetFlip(true, false, true)
  backdrop:SetXY(512, 384)
  backdrop:SetZ(-1)
  backdrop:SetOpacity(0.3)
  credits:SetCyclic(false)
  credits:SetSpeed(CREDITS_SPEED or 60)
  -- The list's own press sound plays as it closes.
  local back = AddButton(credits, 'Back', 780, 700, 'OnCreditsBack')
  back:SetActionSound('')
  back:SetKeyEquivalent(ESCAPE_KEY)
  AddButton(credits, 'Website', 24, 700, 'OnCreditsWebsite')
  CREDITS = credits
  GM:SetCurrentScreen(credits)
  -- Wind blows while the names roll.
  PlaySoundCyclic('Wind')
end

local function CloseCredits()
  StopSound('Wind')
  CREDITS:ButtonPress('Back')
  CREDITS = nil
  GM:SetCurrentScreen(MENU)
end

function OnCreditsBack()
  Log('OnCreditsBack')
  CloseCredits()
end

function CreditsFinished()
  Log('CreditsFinished')
  CloseCredits()
end

function OnCreditsWebsite()
  Log('OnCreditsWebsite')
  APP:OpenUrlFromFile('data\\text\\url.txt')
end

function OnExit()
  Log('OnExit')
  -- No fade: the window goes at once.
  TerminateMusic('Theme', false)
  GetGameApp():PerformExit()
end

function ScreenDidFinish(screen)
  local name = screen:GetName()
  Log('ScreenDidFinish ' .. name)
  if name == 'logo' then
    ShowMovie()
  elseif name == 'movie' then
    -- The movie is no longer drawn: its pictures can go.
    MOVIE:Purge(INTRO_GROUP)
    MOVIE = nil
    ShowLoading()
  elseif name == 'loading' then
    ShowPlayers()
  end
end

function StartApplication()
  Log(GetString('TITLE'))
  ShowLogo()
end
