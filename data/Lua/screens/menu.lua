-- The menu: its picture with drifting mist and the title composed over it;
-- Play (or P), Options, Credits and Exit; who plays and how far they are,
-- and the way back to the players screen.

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

function OnExit()
  Log('OnExit')
  -- No fade: the window goes at once.
  TerminateMusic('Theme', false)
  GetGameApp():PerformExit()
end
