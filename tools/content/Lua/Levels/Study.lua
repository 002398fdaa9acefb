-- The study: six tasks of hidden objects, three paperclips among them.
local level = play_field:GetLevelScreen()
local function Place(name, picture, x, y, z)
  return play_field:CreateObject(name, CreateAnimationByTextureName(picture), x, y, z, 0, 1, 1)
end
Place('background', 'data\\Texture\\Scenes\\Study.jpg', 512, 384, 0)
play_field:IgnoreOnTestPoint('background')
Place('Book', 'data\\Texture\\Objects\\Book.png', 170, 210, 10)
Place('Camera', 'data\\Texture\\Objects\\Camera.png', 430, 160, 10)
Place('Globe', 'data\\Texture\\Objects\\Globe.png', 770, 230, 10)
Place('Clock', 'data\\Texture\\Objects\\Clock.png', 900, 430, 10)
Place('Scissors', 'data\\Texture\\Objects\\Scissors.png', 300, 470, 10)
Place('Paperclip1', 'data\\Texture\\Objects\\Paperclip.png', 560, 390, 10)
Place('Paperclip2', 'data\\Texture\\Objects\\Paperclip.png', 650, 540, 10)
Place('Paperclip3', 'data\\Texture\\Objects\\Paperclip.png', 120, 560, 10)
do local task = CTask('TASK_BOOK') task:AddObject('Book') level:AddTask(task) end
do local task = CTask('TASK_CAMERA') task:AddObject('Camera') level:AddTask(task) end
do local task = CTask('TASK_GLOBE') task:AddObject('Globe') level:AddTask(task) end
do local task = CTask('TASK_CLOCK') task:AddObject('Clock') level:AddTask(task) end
do local task = CTask('TASK_SCISSORS') task:AddObject('Scissors') level:AddTask(task) end
do local task = CTask('TASK_PAPERCLIP', 'TASK_PAPERCLIPS') task:AddObject('Paperclip1') task:AddObject('Paperclip2') task:AddObject('Paperclip3') level:AddTask(task) end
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

local function NameOf(o) if o then return o:GetName() else return 'nil' end end
function OnSceneLoad(field) Log('OnSceneLoad ' .. field:GetName()) end
function OnSceneFree(field) Log('OnSceneFree') end
function OnMouseMove(from, to) end
function OnObjectMouseEnter(o) end
function OnObjectMouseLeave(o) end
function DefaultOnObjectMouseEnter(o) end
function OnUpdate(dt) end
-- A press on an object that a task still asks for finds it.
function OnObjectMouseDown(o)
  if o and play_field:GetLevelScreen():IsTaskObject(o:GetName()) then play_field:OnObjectFound(o) end
end
function OnObjectMouseUp(o) end
function OnToolApply(tool, o) Log('OnToolApply ' .. tool .. ' ' .. NameOf(o)) end
function OnSetTool(tool) Log('OnSetTool ' .. tool) end
function OnObjectFound(o) Log('OnObjectFound ' .. NameOf(o)) end
function OnToolFound(o) Log('OnToolFound ' .. NameOf(o)) end
function GetAdditionalHintObjects(list) end
function GetHintZ(o) return 0 end
function LevelLoaded(level) Log('LevelLoaded') end
function OnLastItemFound() Log('OnLastItemFound') end
function OnObjectReachPanel(o) Log('OnObjectReachPanel ' .. NameOf(o)) end
-- Everything found: the rope mini-game comes next.
function OnAllItemsFound()
  Log('OnAllItemsFound')
  local finished = play_field:GetLevelScreen()
  AMBIENT:StopSound()
  THEME:Stop(false)
  AMBIENT = nil
  THEME = nil
  GTimerDoString("load_level('data\\\\Lua\\\\Levels\\\\Rope.lua')", 0)
  finished:DestroySelf()
  play_field:Stop()
end
function OnButtonPress(button) Log('OnButtonPress ' .. button) end
function OnClose() Log('OnClose') end
