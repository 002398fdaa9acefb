-- The task panel: its parts, and the hint button pressed by the mouse.
local function Part(panel, name, picture, x, y, z, scaleY)
  panel:CreateObject(name, CreateAnimationByTextureName('data\\Texture\\GUI\\' .. picture), x, y, z, 0, 1,
    scaleY or 1)
end

function PanelOnSceneLoad(panel)
  Part(panel, 'background', 'Panel\\Panel.png', 512, 704, 10)
  Part(panel, 'button_l_inventory', 'Panel\\InventorySlot.png', 60, 704, 20)
  Part(panel, 'button_l_hint', 'Panel\\HintDial.png', 964, 704, 20)
  Part(panel, 'timer_back', 'Panel\\Timer\\timer_back.png', 964, 704, 21)
  Part(panel, 'timer_arrow', 'Panel\\Timer\\timer_fill.png', 964, 704, 16)
  Part(panel, 'timer_top', 'Panel\\Timer\\timer_back.png', 964, 704, 23)
  Part(panel, 'cornice', 'Panel\\Panel.png', 512, 644, 11, 0.1)
  -- What the panel shows while a comic plays, and the curtain over its edge.
  Part(panel, 'background_comics', 'Panel\\Panel.png', 512, 704, 10)
  Part(panel, 'drop_curtain', 'Panel\\Panel.png', 512, 652, 11, 0.05)
  Part(panel, 'button_pause', 'Panel\\Pause.png', 876, 704, 20)
  Part(panel, 'button_down_l', 'Panel\\InventorySlot.png', 140, 736, 20)
  Part(panel, 'button_down_r', 'Panel\\InventorySlot.png', 884, 736, 20)
  -- The skip button of the mini-games shares the hint button's place, under it.
  Part(panel, 'button_l_skip', 'Panel\\HintDial.png', 964, 704, 19)
  Part(panel, 'hint', 'Panel\\HintDial.png', 964, 704, 22)
  Part(panel, 'hint_mouse_pressed', 'Panel\\HintDial.png', 964, 704, 22)
  -- The skip button's faces, ready and waiting, lie where the hint button's
  -- do; a mini-game shows them in place of the hint's.
  Part(panel, 'skip', 'Panel\\Skip.png', 964, 704, 22)
  Part(panel, 'skip_mouse_pressed', 'Panel\\SkipWait.png', 964, 704, 22)
  panel:GetObject('skip'):Hide()
  panel:GetObject('skip_mouse_pressed'):Hide()
  -- The glow of the hint button as its wait runs out: the resource script's
  -- animation decides its size, frames, rate and mode.
  local glow = GetAnimation('timer_activation_anim')
  local activation = CreateAnimation('data\\Texture\\GUI\\Panel\\Timer\\timer_activation.png', 0, 0,
    glow:GetWidth(), glow:GetHeight(), glow:GetFrames(), glow:GetSpeed())
  activation:SetMode(glow:GetMode())
  activation:SetHotSpot(glow:GetHotX(), glow:GetHotY())
  panel:CreateObject('timer_activation_anim', activation, 964, 704, 24, 0, 1, 1)
  -- The timer and the button faces lie over the hint button; the mouse goes
  -- through them.
  for _, name in ipairs({ 'timer_back', 'timer_arrow', 'timer_top', 'timer_activation_anim', 'hint',
      'hint_mouse_pressed', 'skip', 'skip_mouse_pressed' }) do
    panel:IgnoreOnTestPoint(name)
  end
  Log('PanelOnSceneLoad')
end

-- The hint button stands on the right of this panel, so the comics' slide
-- of the left-hand parts would carry it into the middle: while a comic plays
-- it is put away with its faces, which do not slide.
function PanelOnModeChanged(panel)
  Log('PanelOnModeChanged ' .. panel:GetMode())
  local comics = panel:GetMode() == 2
  for _, name in ipairs({ 'button_l_hint', 'hint', 'hint_mouse_pressed' }) do
    local part = panel:GetObject(name)
    if comics then
      part:Hide()
    elseif name ~= 'button_l_hint' then
      part:Show()
    end
  end
end
function PanelOnObjectMouseEnter(o) end
function PanelOnObjectMouseLeave(o) end
function PanelOnObjectMouseDown(o) end
function PanelOnObjectMouseUp(o)
  if o:GetName() == 'button_pause' then
    Log('Pause')
    play_field:GetLevelScreen():ButtonPress('Pause')
    ShowPauseNote()
  elseif o:GetName() == 'button_l_hint' then
    local panel = play_field:GetLevelScreen():GetPanel()
    if panel:IsHintEnabled() then
      Log('Hint')
      panel:ButtonPress('Hint')
    end
  elseif o:GetName() == 'button_l_skip' then
    -- Usable once its countdown has run out; the level decides what skipping does.
    local panel = play_field:GetLevelScreen():GetPanel()
    if panel:IsInMiniGame() and panel:IsHintEnabled() then
      Log('Skip')
      panel:ButtonPress('Skip')
      play_field:GetLevelScreen():ButtonPress('Skip')
    end
  end
end

-- What the pause says, in the game's own letters and colours over its dimmed
-- screen: the level's timer stands still while the pause lasts, so its
-- first moment after the pause takes the note away.
function ShowPauseNote()
  if PAUSE_NOTE then return end
  PAUSE_NOTE = CreateTextEntity('data/Font/main.fnt', 'PAUSED')
  PAUSE_NOTE:SetTextAlignment(10)
  PAUSE_NOTE:SetXY(512, 300)
  PAUSE_NOTE:SetColor('FFFFF4D6')
  PAUSE_NOTE:SetLayer(60000)
  TimerDoString('HidePauseNote()', 0.01, play_field:GetTimer())
end

function HidePauseNote()
  if PAUSE_NOTE then PAUSE_NOTE:Destroy() end
  PAUSE_NOTE = nil
end

-- Escape: the in-game menu over the level, made current so that the level
-- stands still behind it.
function StartIngameMenu()
  Log('StartIngameMenu')
  if INGAME_MENU then return end
  -- The level takes no notice of the mouse while the menu is over it.
  TRACKING_BEFORE_MENU = GetTrackObjectUnderMouse()
  SetTrackObjectUnderMouse(false)
  INGAME_MENU = CreateScreen()
  INGAME_MENU:SetLayer(50000)
  INGAME_MENU:CreateAnimation('data\\Texture\\GUI\\Window04.png'):SetXY(512, 384)
  -- A second Escape resumes.
  AddButton(INGAME_MENU, 'Resume', 402, 316, 'OnIngameResume'):SetKeyEquivalent(ESCAPE_KEY)
  AddButton(INGAME_MENU, 'Exit to menu', 402, 396, 'OnIngameExit')
  GM:SetCurrentScreen(INGAME_MENU)
  APP:SetCustomCursor('CursorDefault')
end

local function CloseIngameMenu()
  SetTrackObjectUnderMouse(TRACKING_BEFORE_MENU)
  TRACKING_BEFORE_MENU = nil
  INGAME_MENU:ScreenDestroy()
  INGAME_MENU = nil
end

function OnIngameResume()
  Log('OnIngameResume')
  GM:SetCurrentScreen(play_field:GetLevelScreen())
  CloseIngameMenu()
end

function OnIngameExit()
  Log('OnIngameExit')
  CloseIngameMenu()
  LeaveLevel()
  ShowMenu()
end

-- Ends the level: its script releases what would outlive it ("OnLevelLeave",
-- when it has one, and only once: the next level brings its own), then the
-- level screen and everything on it go.
function LeaveLevel()
  HidePauseNote()
  if OnLevelLeave then OnLevelLeave() end
  OnLevelLeave = nil
  local level = play_field:GetLevelScreen()
  level:DestroySelf()
  play_field:Stop()
  play_field = nil
end
