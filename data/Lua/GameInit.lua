-- The sample game's start: a logo, the loading screen, the players
-- screen (new, delete, OK, scrolling; names typed into a text field) and the
-- menu (credits, exit).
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
function DisplayMessage(caption, text, code)
  Log(caption .. ': ' .. text)
end

-- A button of the shell screens: label, place, and the global function its
-- press calls.
function AddButton(screen, caption, x, y, handler)
  local button = CButtonExEntity('Button', 'ButtonOver', 'ButtonDown', caption, nil)
  button:SetXY(x, y)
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
  loading:SetProgressBar(CreateProgressBar())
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
  AddButton(MENU, 'Credits', 402, 420, 'OnCredits')
  AddButton(MENU, 'Exit', 402, 500, 'OnExit')
  GM:SetCurrentScreen(MENU)
end

-- The menu gives way to the level; finding everything brings a new menu.
function OnPlay()
  MENU:ScreenDestroy()
  MENU = nil
  load_level('data\\Lua\\Levels\\Study.lua')
end

function OnCredits()
  local credits = CreateCreditsScreen()
  AddButton(credits, 'Back', 780, 700, 'OnCreditsBack')
  CREDITS = credits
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
