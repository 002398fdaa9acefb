-- The players screen: a name typed into a field, New, Delete (which asks
-- first), Up, Down, OK, and Back when it is reached from the menu; the note
-- under the field says why a name is refused, and the first one tells what
-- the start found wrong with the saved games.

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
