-- The study: seven tasks of hidden objects, three paperclips among them; a
-- key found as a tool opens the chest that holds the last one, a letter; the
-- door is locked.
local level = play_field:GetLevelScreen()
local function Place(name, picture, x, y, z)
  return play_field:CreateObject(name, CreateAnimationByTextureName(picture), x, y, z, 0, 1, 1)
end
-- The room itself takes presses too: one that finds nothing sounds wrong.
Place('background', 'data\\Texture\\Scenes\\Study.jpg', 512, 384, 0)
Place('Book', 'data\\Texture\\Objects\\Book.png', 170, 210, 10)
Place('Camera', 'data\\Texture\\Objects\\Camera.png', 430, 160, 10)
Place('Globe', 'data\\Texture\\Objects\\Globe.png', 770, 230, 10)
Place('Clock', 'data\\Texture\\Objects\\Clock.png', 900, 430, 10)
Place('Scissors', 'data\\Texture\\Objects\\Scissors.png', 300, 470, 10)
Place('Paperclip1', 'data\\Texture\\Objects\\Paperclip.png', 560, 390, 10)
Place('Paperclip2', 'data\\Texture\\Objects\\Paperclip.png', 650, 540, 10)
Place('Paperclip3', 'data\\Texture\\Objects\\Paperclip.png', 230, 560, 10)
-- The chest on the bottom shelf holds the letter, which shows once the key
-- has opened it; the key lies on the middle shelf.
Place('Chest', 'data\\Texture\\Objects\\Chest.png', 840, 556, 10)
Place('Letter', 'data\\Texture\\Objects\\Envelope.png', 840, 548, 12):SetVisible(false)
play_field:IgnoreOnTestPoint('Letter')
Place('Key', 'data\\Texture\\Tools\\Key.png', 470, 402, 10)
-- The key's icon shows in the inventory's slot, over the slot's frame.
Place('KeyIcon', 'data\\Texture\\Tools\\KeyIcon.png', 470, 402, 40):SetVisible(false)
play_field:IgnoreOnTestPoint('KeyIcon')
do local task = CTask('TASK_BOOK') task:AddObject('Book') level:AddTask(task) end
do local task = CTask('TASK_CAMERA') task:AddObject('Camera') level:AddTask(task) end
do local task = CTask('TASK_GLOBE') task:AddObject('Globe') level:AddTask(task) end
do local task = CTask('TASK_CLOCK') task:AddObject('Clock') level:AddTask(task) end
do local task = CTask('TASK_SCISSORS') task:AddObject('Scissors') level:AddTask(task) end
do local task = CTask('TASK_PAPERCLIP', 'TASK_PAPERCLIPS') task:AddObject('Paperclip1') task:AddObject('Paperclip2') task:AddObject('Paperclip3') level:AddTask(task) end
do local task = CTask('TASK_LETTER') task:AddObject('Letter') level:AddTask(task) end
-- A few objects sparkle to draw the eye.
play_field:GetObject('Globe'):AddParticleSystem('data\\ParticleSystem\\Sparkle.psi', 'HintNewParticle', true)
play_field:GetObject('Clock'):AddParticleSystem('data\\ParticleSystem\\Sparkle.psi', 'HintNewParticle', true)
play_field:GetObject('Paperclip2'):AddParticleSystem('data\\ParticleSystem\\Sparkle.psi', 'HintNewParticle', true)
-- The panel shows the task list; a comic takes it over and gives it back.
level:GetPanel():SetMode(1)
-- The comics play one after the other before the search starts.
LoadSound('OnComicsStart', 'data\\Sound\\OnComicsStart.wav')
LoadSound('OnCharAppear', 'data\\Sound\\OnCharAppear.wav')
LoadSound('OnCharCame', 'data\\Sound\\OnCharCame.wav')
play_field:CreateComics('StudyIntro', '', true)
play_field:CreateComics('StudyHint', 'OnComicsEnd', true)
function OnComicsEnd() Log('OnComicsEnd') end
-- Wind outside the window, looping, and the theme under it; both end with the level.
LoadSound('Wind', 'data\\Sound\\Wind.wav')
LoadMusic('Theme', 'data\\Music\\Theme.ogg')
AMBIENT = CreateSoundEntity('Wind')
AMBIENT:AttachTo(play_field)
AMBIENT:Play(true)
THEME = CreateMusicEntity('Theme')
THEME:AttachTo(play_field)
THEME:Play(true)

-- The door: a region over its picture; the mouse over it shows the door
-- cursor, a click on it tells that it is locked.
DOOR = CreateRegionEntity()
DOOR:AddPoint(22, 300)
DOOR:AddPoint(142, 300)
DOOR:AddPoint(142, 650)
DOOR:AddPoint(22, 650)
local DOOR_CENTRE_X = 82
local overDoor = false
local function ShowDoorNote()
  Log('Door locked')
  PlaySound('Door')
  if DOOR_NOTE then return end
  -- The note stands on the door's upper panel, light on its dark wood, in
  -- two lines as narrow as the door; the cursor over it is the door's sign.
  DOOR_NOTE = CreateTextEntity('data/Font/options.fnt', 'DOOR_LOCKED')
  DOOR_NOTE:SetXY(DOOR_CENTRE_X, 372)
  DOOR_NOTE:SetTextAlignment(10)
  DOOR_NOTE:SetZ(30)
  DOOR_NOTE:AttachTo(play_field)
  GTimerDoString('HideDoorNote()', 2)
end
function HideDoorNote()
  if DOOR_NOTE then DOOR_NOTE:Destroy() end
  DOOR_NOTE = nil
end

-- The key: found in the scene as a tool, it goes to the inventory; taken
-- from there it hangs under the mouse (beside the pointer, so that the
-- pointer still picks what lies under it) until it opens the chest.
local function Inventory() return play_field:GetLevelScreen():GetInventory() end
local function ReleaseTool()
  local tool = play_field:GetTool()
  if tool == '' then return end
  local info = Inventory():GetToolInfo(tool)
  local key, icon = info.m_tool, info.m_icon
  play_field:SetTool('')
  Inventory():RemoveTool(tool)
  play_field:DeleteObject(tool)
  if key then key:Destroy() end
  if icon then
    play_field:DeleteObject(icon:GetName())
    icon:Destroy()
  end
  Log('Tool released ' .. tool)
end
local function OpenChest()
  ReleaseTool()
  PlaySound('ChestOpen')
  play_field:DeleteObject('Chest')
  -- The letter stands in the open chest: in front of its lid and inside,
  -- behind its front.
  Place('ChestOpen', 'data\\Texture\\Objects\\ChestOpen.png', 840, 556, 10)
  play_field:IgnoreOnTestPoint('ChestOpen')
  Place('ChestOpenFront', 'data\\Texture\\Objects\\ChestOpenFront.png', 840, 556, 13)
  play_field:IgnoreOnTestPoint('ChestOpenFront')
  play_field:GetObject('Letter'):SetVisible(true)
  play_field:DoNotIgnoreOnTestPoint('Letter')
  -- A burst of sparks over the open chest, gone after a moment.
  CHEST_SPARKS = CreateParticleSystemEntity('data\\ParticleSystem\\HintNew.psi', 'HintNewParticle')
  CHEST_SPARKS:SetXY(840, 520)
  CHEST_SPARKS:SetZ(40)
  CHEST_SPARKS:AttachTo(play_field)
  -- The burst starts where the chest opens, not where the entity was made.
  -- They rise out of the chest rather than start off to the side.
  local sparks = CHEST_SPARKS:GetParticleSystem()
  sparks.info.fDirection = -math.pi / 2
  sparks:Fire()
  TimerDoString('EndChestSparks()', 1.5, play_field:GetTimer())
  Log('Chest opened')
end
function EndChestSparks()
  if CHEST_SPARKS then CHEST_SPARKS:Destroy() end
  CHEST_SPARKS = nil
end

local function NameOf(o) if o then return o:GetName() else return 'nil' end end
function OnSceneLoad(field) Log('OnSceneLoad ' .. field:GetName()) end
function OnSceneFree(field) Log('OnSceneFree') end
-- The cursor is set again on every move: a screen over the level (the
-- in-game menu) may have put back the default one meanwhile.
function OnMouseMove(from, to)
  local over = DOOR:Intersect(to.x, to.y)
  if over and not overDoor then Log('Door cursor') end
  overDoor = over
  APP:SetCustomCursor(over and 'CursorDoor' or 'CursorDefault')
end
function OnObjectMouseEnter(o) end
function OnObjectMouseLeave(o) end
function DefaultOnObjectMouseEnter(o) end
function OnUpdate(dt) end
-- A press on an object that a task still asks for finds it; the key is
-- found as a tool; a press on anything else, the room among them, finds
-- nothing, save on the door, which answers its own way.
local function OnRoom(o) return not o or o:GetName() == 'background' end
function OnObjectMouseDown(o)
  if not o then return end
  if o:GetName() == 'Key' then
    play_field:OnToolFound('Key', o, play_field:GetObject('KeyIcon'))
  elseif play_field:GetLevelScreen():IsTaskObject(o:GetName()) then
    play_field:OnObjectFound(o)
  elseif not (overDoor and OnRoom(o)) then
    Log('Wrong click ' .. o:GetName())
    PlaySound('WrongClick')
  end
end
function OnObjectMouseUp(o)
  if OnRoom(o) and overDoor then ShowDoorNote() end
end
function OnToolApply(tool, o)
  -- The key is carried on over the bare room.
  if OnRoom(o) then return end
  Log('OnToolApply ' .. tool .. ' ' .. NameOf(o))
  -- The key fits the chest only; on anything else it goes back to its slot.
  if tool == 'Key' and NameOf(o) == 'Chest' then OpenChest() else PutToolBack() end
end
function OnSetTool(tool)
  Log('OnSetTool ' .. tool)
  local info = Inventory():GetToolInfo(tool)
  info.m_tool:SetVisible(true)
  info.m_tool:SetOpacity(1)
  info.m_tool:AttachTo(MouseHolder)
  info.m_tool:SetXY(34, 34)
  info.m_tool:SetZ(60)
  if info.m_icon then info.m_icon:SetOpacity(0.4) end
end
-- An object's sparkles stay where they are when it flies off: they end as
-- it is found. The trail the flight gives it ends as it reaches the panel.
function OnObjectFound(o)
  Log('OnObjectFound ' .. NameOf(o))
  PlaySound('ObjectFound')
  if o then o:ResetParticleSystem() end
end
function OnToolFound(o)
  Log('OnToolFound ' .. NameOf(o))
  PlaySound('ToolPick')
end
-- While the letter is shut in the chest, the hint points at the key or the chest.
function GetAdditionalHintObjects(list)
  if play_field:HasObject('Key') and not Inventory():IsTool('Key') then list:push_back('Key') end
  if play_field:HasObject('Chest') then list:push_back('Chest') end
end
function GetHintZ(o) return 0 end
function LevelLoaded(level) Log('LevelLoaded') end
function OnLastItemFound() Log('OnLastItemFound') end
function OnObjectReachPanel(o)
  Log('OnObjectReachPanel ' .. NameOf(o))
  if o then o:ResetParticleSystem() end
end
-- What outlives the level unless released: the carried tool, the script's
-- own entities, sounds and the door cursor.
function OnLevelLeave()
  ReleaseTool()
  EndChestSparks()
  HideDoorNote()
  -- The note's timed hiding must not reach into the next level.
  GTimerClear()
  if overDoor then APP:SetCustomCursor('CursorDefault') end
  DOOR:Destroy()
  DOOR = nil
  AMBIENT:StopSound()
  THEME:Stop(false)
  AMBIENT = nil
  THEME = nil
end
-- Everything found: the study is kept as done, a moment says so, and the
-- rope mini-game follows. The moment is on the level's timer, which goes
-- with the level if the player leaves for the menu meanwhile.
function OnAllItemsFound()
  Log('OnAllItemsFound')
  PlaySound('LevelComplete')
  MarkLevelDone('Study')
  Place('LevelComplete', 'data\\Texture\\GUI\\Window04.png', 512, 330, 50)
  play_field:IgnoreOnTestPoint('LevelComplete')
  local note = CreateTextEntity('data/Font/main.fnt', 'LEVEL_COMPLETE')
  note:SetTextAlignment(10)
  note:SetXY(512, 330)
  note:SetZ(51)
  note:SetColor('FF4A2A10')
  note:AttachTo(play_field)
  TimerDoString('GoToRope()', LEVEL_COMPLETE_SECONDS or 2.5, play_field:GetTimer())
end
function GoToRope()
  Log('GoToRope')
  LeaveLevel()
  load_level('data\\Lua\\Levels\\Rope.lua')
end
function OnButtonPress(button) Log('OnButtonPress ' .. button) end
function OnClose() Log('OnClose') end
