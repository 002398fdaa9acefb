-- The rope mini-game: a rope hangs from the eyelet under the beam; the
-- player takes its end with the mouse and drops it onto one of the hooks on
-- the wall. The panel shows only the skip button, usable once its countdown
-- has run out. Hooked or skipped, the game goes back to a fresh menu.
local level = play_field:GetLevelScreen()
local panel = level:GetPanel()
local function Place(name, picture, x, y, z, scale)
  return play_field:CreateObject(name, CreateAnimationByTextureName(picture), x, y, z, 0, scale or 1, scale or 1)
end
-- The background is not ignored by picking: a press anywhere on the scene
-- reaches OnObjectMouseDown, which then looks whether it took the rope's end.
Place('background', 'data\\Texture\\Minigames\\Rope\\Background.jpg', 512, 384, 0)

-- The eyelet drawn in the background holds the rope.
local ANCHOR_X, ANCHOR_Y = 300, 150
-- The hooks, and where in each the rope's end comes to rest: the bottom of
-- its bowl, left of and below the picture's centre.
ROPE_HOOKS = { { name = 'HookHigh', x = 640, y = 300 }, { name = 'HookLow', x = 450, y = 420 } }
local HOOK_SCALE = 1.25
local CATCH_DX, CATCH_DY = -11 * HOOK_SCALE, 22 * HOOK_SCALE
-- How near the mouse must press to the rope's end to take it, and how near
-- the end must be let go to a hook's bowl to catch.
local GRIP_RADIUS = 30
local CATCH_RADIUS = 30
for _, hook in ipairs(ROPE_HOOKS) do
  Place(hook.name, 'data\\Texture\\Minigames\\Rope\\hook.png', hook.x, hook.y, 10, HOOK_SCALE)
end

-- 24 links of 16 pixels reach about 350 pixels from the eyelet: both hooks
-- are in reach. Let go, the rope hangs straight down and reels in.
ROPE = CreateRopeSimulation('data\\Texture\\Minigames\\Rope\\link.png')
ROPE:AttachTo(play_field)
ROPE:SetZ(20)
ROPE:Initialization(24, 1, 3, 900, 16, 1, ANCHOR_X, ANCHOR_Y, 2)
ROPE:SetRect(110, 110, 1000, 600)
ROPE:SetAngleGravity(Vector(0, 9.81))
-- The chain is laid out at its full length; a step of no time gathers it at
-- the eyelet, from where it falls gently instead of snapping up.
ROPE:Update(0)
-- Its springs follow steps of a few hundredths of a second only, and a slow
-- machine's frames are longer: the entity manager leaves the paused rope
-- alone, and OnUpdate steps it in short enough parts of each frame.
ROPE:Stop()
local ROPE_STEP = 0.01

-- The line over the scene says what to do, and once the rope hangs on a
-- hook that the level is complete.
ROPE_NOTE = CreateTextEntity('data/Font/options.fnt', 'ROPE_TASK')
ROPE_NOTE:SetTextAlignment(10)
ROPE_NOTE:SetXY(512, 60)
ROPE_NOTE:AttachTo(play_field)
ROPE_NOTE:SetZ(30)

-- The panel: the skip button alone, its countdown running from the start.
-- Its own faces replace the hint button's, which shares its place.
panel:SetMode(3)
for _, name in ipairs({ 'hint', 'hint_mouse_pressed' }) do panel:GetObject(name):Hide() end
for _, name in ipairs({ 'skip', 'skip_mouse_pressed' }) do panel:GetObject(name):Show() end
-- No tool in this game: the inventory's slot goes with the panel's parts.
level:GetInventory():GetObject('slot'):Hide()

ROPE_HELD = false
ROPE_DONE = false

-- Letting go of the rope's end, defined with the mouse's handlers below.
local LetGo

local function Distance(ax, ay, bx, by) return math.sqrt((ax - bx) ^ 2 + (ay - by) ^ 2) end

-- What outlives the level unless released: the script's hold on the rope
-- and its line.
function OnLevelLeave()
  ROPE, ROPE_NOTE = nil, nil
  ROPE_HELD = false
end

-- Back to a fresh menu; the level and everything on it goes.
function RopeLeave()
  Log('RopeLeave')
  LeaveLevel()
  ShowMenu()
end

-- Won, the line over the beam says that the level is complete, as the
-- study's end does, and a glow flares once on the hook, from a holder at
-- the hook's bowl.
local function ShowComplete(x, y)
  ROPE_NOTE:SetText(GetString('LEVEL_COMPLETE'))
  local holder = CreateAutoRegisterEntity()
  holder:SetXY(x, y)
  holder:AttachTo(play_field)
  local glow = CreateAnimationEntity()
  glow:SetAnimRef('timer_activation_anim')
  glow:SetZ(25)
  glow:AttachTo(holder)
  glow:Play()
end

local function Finish(how)
  ROPE_DONE = true
  Log(how)
  -- A moment to see the rope on its hook before the menu comes.
  Timer('RopeLeave', how == 'RopeSkipped' and 0 or 1.5, nil)
end

function OnSceneLoad(field) Log('OnSceneLoad ' .. field:GetName()) end
function OnSceneFree(field) Log('OnSceneFree') end
function OnMouseMove(from, to) end
function OnObjectMouseEnter(o) end
function OnObjectMouseLeave(o) end
function DefaultOnObjectMouseEnter(o) end
function OnUpdate(dt)
  if not ROPE then return end
  -- A button released where the scene does not hear it (over the panel, or
  -- outside the window) lets go of the rope all the same.
  if ROPE_HELD and not Input_GetKeyState(1) then LetGo() end
  local steps = math.ceil(dt / ROPE_STEP)
  for _ = 1, steps do ROPE:Update(dt / steps) end
end
function OnObjectMouseDown(o)
  if ROPE_DONE or ROPE_HELD then return end
  local mouse = GetMousePos()
  local tip = ROPE:GetPosition()
  if Distance(mouse.x, mouse.y, tip.x, tip.y) <= GRIP_RADIUS then
    ROPE_HELD = true
    ROPE:SetActive(true)
    Log('RopeTaken')
  end
end
-- Let go over a hook's bowl the end stays there; anywhere else the rope
-- reels back in.
function LetGo()
  ROPE_HELD = false
  ROPE:SetActive(false)
  local tip = ROPE:GetPosition()
  for _, hook in ipairs(ROPE_HOOKS) do
    local x, y = hook.x + CATCH_DX, hook.y + CATCH_DY
    if Distance(tip.x, tip.y, x, y) <= CATCH_RADIUS then
      ROPE:Fixed(x, y)
      PlaySound('BtnPress')
      Log('RopeHooked ' .. hook.name)
      ShowComplete(x, y)
      Finish('RopeWon')
      return
    end
  end
  Log('RopeLetGo')
end
function OnObjectMouseUp(o)
  if ROPE_HELD then LetGo() end
end
-- The panel's skip button, once its countdown has run out.
function OnButtonPress(button)
  Log('OnButtonPress ' .. button)
  if button == 'Skip' and not ROPE_DONE then Finish('RopeSkipped') end
end
function OnToolApply(tool, o) end
function OnSetTool(tool) end
function OnObjectFound(o) end
function OnToolFound(o) end
function GetAdditionalHintObjects(list) end
function GetHintZ(o) return 0 end
function LevelLoaded(level) Log('LevelLoaded') end
function OnLastItemFound() end
function OnObjectReachPanel(o) end
function OnAllItemsFound() end
function OnClose() Log('OnClose') end
