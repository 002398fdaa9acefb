-- The sample game's start: the sounds it preloads, what the application
-- tells the scripts, the way from the studio's logo through the title movie
-- and the loading screen to the players screen, and the mark a won level
-- leaves in the player's game state. The shell's screens are in
-- data/Lua/screens/, beside the level's panel and inventory.

-- Lua's own dofile opens a path as it is written, relative to the current
-- folder (the game's, where data/ is): the names here are spelled as the
-- files are, with forward slashes, so they open on every system.
for _, screen in ipairs({ 'common', 'players', 'menu', 'options', 'credits', 'message' }) do
  dofile('data/Lua/screens/' .. screen .. '.lua')
end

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
-- A message for the player, logged and shown in its window: 57 is the
-- refused switch to windowed mode.
function DisplayMessage(caption, text, code)
  Log('DisplayMessage ' .. code .. ' ' .. caption .. ': ' .. text)
  ShowMessageWindow(caption, text)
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

-- A level won is kept in the current player's game state, saved with the
-- player's profile.
function MarkLevelDone(name)
  local state = GetGameManager():GetCurrPlayer().m_gameState
  local flag = name .. 'Done'
  if state:HasState(flag) then state:SetState(flag, '1') else state:AddState(flag, '1') end
  if state:GetState(flag):Get(0) == '1' then Log('Level done ' .. name) end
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
