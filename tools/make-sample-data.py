#!/usr/bin/python3
"""Makes the small sample content under data/ that the game starts on.

The fonts the game application and its shell screens use (DejaVu through
the font maker), a cursor picture with its animations in the resource
script, the players list's font there too, the English text
table, the loading screen's layout, the start-up script that runs logo ->
loading -> players -> menu, and the settings file copied beside the
executable. Run from anywhere; the output is
the same byte for byte every time.
"""

import os
import subprocess
import sys

from PIL import Image, ImageDraw

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "data")

# File name (without ".fnt") and pixel size of each font.
FONTS = [
    ("default", 20), ("options", 22), ("minion_pro_20", 20), ("comics", 18), ("Score", 24),
    ("default14", 14), ("defaultcontourless", 20), ("Vuvodod_45_player_name", 45),
    ("numbers", 24), ("main", 28), ("Vuvodod_bold_40", 40),
]

# Cursor animations: name and the frame's left edge in the cursor picture.
CURSORS = [("CursorDefault", 0), ("CursorActive", 32), ("CursorGlass", 64)]

RESOURCE_SCRIPT = """; The sample game's resources: the cursor animations.
Texture cursors { filename = "data\\Resource\\cursors.png" }
""" + "".join(
    'Animation %s { texture = cursors rect = %d, 0, 32, 32 frames = 1 fps = 1 }\n' % (name, x)
    for name, x in CURSORS) + """; The players list's font.
Font IngameMenu { filename = "data\\Font\\default.fnt" }
; The pictures the content tools draw, each as a texture and its sprites.
Include "data\\Resource\\pictures.res"
"""

TEXTS = """[KITESTRINGTABLE]
TITLE = "Quillbury"
WARNING = "Warning!"
LOADING = "Loading..."
PRESS_ANY_KEY = "Press any key"
BACK = "Back"
TASK_BOOK = "Book"
TASK_CAMERA = "Camera"
TASK_GLOBE = "Globe"
TASK_CLOCK = "Clock"
TASK_SCISSORS = "Scissors"
TASK_PAPERCLIP = "Paperclip"
TASK_PAPERCLIPS = "Paperclips"
PAUSE = "Pause"
COMIC_STUDY_MIRA = "Somebody has hidden my things all over the study. Will you find them?"
COMIC_STUDY_ZIRAVOZ = "Look closely: the things that sparkle are easiest to spot."
"""

LOAD_SCREEN = """<LoadScreen>
    <ResourceToCache>data\\Texture\\Screens\\Menu.jpg</ResourceToCache>
</LoadScreen>
"""

GAME_INIT = """-- The sample game's start: a logo, the loading screen, the players
-- screen (new, delete, OK, scrolling; names typed into a text field) and the
-- menu (options, credits, exit).
function PreloadSounds()
  LoadSound('MouseOver', 'data\\\\Sound\\\\MouseOver.wav')
  LoadSound('OnButtonPress', 'data\\\\Sound\\\\OnButtonPress.wav')
  LoadSound('BtnPress', 'data\\\\Sound\\\\BtnPress.wav')
end

-- What the application and the console tell the scripts.
function AppFocusLost() end
function AppFocusGain() end
function FullScreenChange() end
function RegisterConsoleCommands() end
function DisplayMessage(caption, text, code)
  Log(caption .. ': ' .. text)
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
  logo:SetLogo('data\\\\Texture\\\\Logos\\\\Tolvane.png')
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
  MENU:CreateAnimation('data\\\\Texture\\\\Screens\\\\Menu.jpg'):SetXY(512, 384)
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
  load_level('data\\\\Lua\\\\Levels\\\\Study.lua')
end

-- The options: each control shows the current player's preference and
-- writes its change straight back to it.
local function AddOptionLabel(screen, text, x, y)
  local label = CreateTextEntityWOLocalization('data\\\\Font\\\\options.fnt', text)
  label:SetXY(x, y)
  screen:AttachElement(label)
end

local function AddSlider(screen, x, y, value, handler)
  local slider = CreateSlider()
  slider:SetRect(x, y, 300, 28)
  slider:SetKnobSize(28)
  slider:SetBackgroundTexture('data\\\\Texture\\\\GUI\\\\Controls\\\\SliderTrack.png')
  slider:SetKnobTexture('data\\\\Texture\\\\GUI\\\\Controls\\\\SliderThumb.png')
  slider:SetValue(value)
  slider:SetAction(handler)
  screen:AttachElement(slider)
  return slider
end

local function AddCheckBox(screen, x, y, on, handler)
  local box = CreateCheckBox()
  box:SetRect(x, y, 32, 32)
  box:SetOnTexture('data\\\\Texture\\\\GUI\\\\Controls\\\\CheckBoxOn.png')
  box:SetOffTexture('data\\\\Texture\\\\GUI\\\\Controls\\\\CheckBoxOff.png')
  box:SetState(on and 1 or 0)
  box:SetAction(handler)
  screen:AttachElement(box)
  return box
end

function OnOptions()
  OPTIONS = CreateScreen()
  OPTIONS:CreateAnimation('data\\\\Texture\\\\Screens\\\\Menu.jpg'):SetXY(512, 384)
  -- The menu's buttons stay under this screen and would take the mouse, so
  -- the controls keep to the right of them.
  AddOptionLabel(OPTIONS, 'Music', 660, 160)
  MUSIC_SLIDER = AddSlider(OPTIONS, 660, 200, GM:GetMusicVolume(), 'OnMusicVolume')
  AddOptionLabel(OPTIONS, 'Sound', 660, 260)
  SOUND_SLIDER = AddSlider(OPTIONS, 660, 300, GM:GetSoundVolume(), 'OnSoundVolume')
  AddOptionLabel(OPTIONS, 'Full screen', 710, 400)
  FULL_SCREEN_BOX = AddCheckBox(OPTIONS, 660, 400, GM:GetFullScreen(), 'OnFullScreenBox')
  AddOptionLabel(OPTIONS, 'Custom cursor', 710, 480)
  CURSOR_BOX = AddCheckBox(OPTIONS, 660, 480, GM:GetShowCustomCursor(), 'OnCustomCursorBox')
  AddButton(OPTIONS, 'Back', 780, 700, 'OnOptionsBack')
  GM:SetCurrentScreen(OPTIONS)
end

function OnMusicVolume() GM:SetMusicVolume(MUSIC_SLIDER:GetValue()) end
function OnSoundVolume() GM:SetSoundVolume(SOUND_SLIDER:GetValue()) end
function OnFullScreenBox() GM:SetFullScreen(FULL_SCREEN_BOX:GetState() == 1) end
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
"""

# The task panel every level runs: its frame, the hint button with its dial
# and the inventory button, each callback logged.
PANEL_SCRIPT = """-- The task panel: its parts, and the hint button pressed by the mouse.
local function Part(panel, name, picture, x, y, z, scaleY)
  panel:CreateObject(name, CreateAnimationByTextureName('data\\\\Texture\\\\GUI\\\\' .. picture), x, y, z, 0, 1,
    scaleY or 1)
end

function PanelOnSceneLoad(panel)
  Part(panel, 'background', 'Panel\\\\Panel.png', 512, 704, 10)
  Part(panel, 'button_l_inventory', 'Panel\\\\InventorySlot.png', 60, 704, 20)
  Part(panel, 'button_l_hint', 'Panel\\\\HintDial.png', 964, 704, 20)
  Part(panel, 'timer_back', 'Panel\\\\Timer\\\\timer_back.png', 964, 704, 21)
  Part(panel, 'timer_arrow', 'Panel\\\\Timer\\\\timer_fill.png', 964, 704, 16)
  Part(panel, 'timer_top', 'Panel\\\\Timer\\\\timer_back.png', 964, 704, 23)
  Part(panel, 'cornice', 'Panel\\\\Panel.png', 512, 644, 11, 0.1)
  -- What the panel shows while a comic plays, and the curtain over its edge.
  Part(panel, 'background_comics', 'Panel\\\\Panel.png', 512, 704, 10)
  Part(panel, 'drop_curtain', 'Panel\\\\Panel.png', 512, 652, 11, 0.05)
  Part(panel, 'button_pause', 'Panel\\\\Pause.png', 840, 704, 20)
  Part(panel, 'button_down_l', 'Panel\\\\InventorySlot.png', 140, 736, 20)
  Part(panel, 'button_down_r', 'Panel\\\\InventorySlot.png', 884, 736, 20)
  -- The skip button of the mini-games shares the hint button's place, under it.
  Part(panel, 'button_l_skip', 'Panel\\\\HintDial.png', 964, 704, 19)
  Part(panel, 'hint', 'Panel\\\\HintDial.png', 964, 704, 22)
  Part(panel, 'hint_mouse_pressed', 'Panel\\\\HintDial.png', 964, 704, 22)
  Part(panel, 'skip', 'Panel\\\\HintDial.png', 964, 704, 18)
  Part(panel, 'skip_mouse_pressed', 'Panel\\\\HintDial.png', 964, 704, 18)
  Part(panel, 'timer_activation_anim', 'Panel\\\\Timer\\\\timer_fill.png', 964, 704, 24)
  -- The timer and the button faces lie over the hint button; the mouse goes
  -- through them.
  for _, name in ipairs({ 'timer_back', 'timer_arrow', 'timer_top', 'timer_activation_anim', 'hint',
      'hint_mouse_pressed', 'skip', 'skip_mouse_pressed' }) do
    panel:IgnoreOnTestPoint(name)
  end
  Log('PanelOnSceneLoad')
end

function PanelOnModeChanged(panel) Log('PanelOnModeChanged ' .. panel:GetMode()) end
function PanelOnObjectMouseEnter(o) end
function PanelOnObjectMouseLeave(o) end
function PanelOnObjectMouseDown(o) end
function PanelOnObjectMouseUp(o)
  if o:GetName() == 'button_pause' then
    play_field:GetLevelScreen():ButtonPress('Pause')
  elseif o:GetName() == 'button_l_hint' then
    local panel = play_field:GetLevelScreen():GetPanel()
    if panel:IsHintEnabled() then
      Log('Hint')
      panel:ButtonPress('Hint')
    end
  end
end
function StartIngameMenu() Log('StartIngameMenu') end
"""

INVENTORY_SCRIPT = """-- The inventory: nothing of its own yet besides logging.
function InventoryOnSceneLoad(inventory) Log('InventoryOnSceneLoad') end
function InventoryOnUpdate(dt) end
function InventoryOnObjectMouseDown(o) Log('InventoryOnObjectMouseDown ' .. o:GetName()) end
function InventoryOnButtonPress(name) Log('InventoryOnButtonPress ' .. name) end
"""

# The study: name, picture and place of each hidden object.
STUDY_OBJECTS = [
    ("Book", "Book", 170, 210), ("Camera", "Camera", 430, 160), ("Globe", "Globe", 770, 230),
    ("Clock", "Clock", 900, 430), ("Scissors", "Scissors", 300, 470), ("Paperclip1", "Paperclip", 560, 390),
    ("Paperclip2", "Paperclip", 650, 540), ("Paperclip3", "Paperclip", 120, 560),
]

# The tasks: singular and plural text, then the objects each asks for.
STUDY_TASKS = [
    ("TASK_BOOK", None, ["Book"]), ("TASK_CAMERA", None, ["Camera"]), ("TASK_GLOBE", None, ["Globe"]),
    ("TASK_CLOCK", None, ["Clock"]), ("TASK_SCISSORS", None, ["Scissors"]),
    ("TASK_PAPERCLIP", "TASK_PAPERCLIPS", ["Paperclip1", "Paperclip2", "Paperclip3"]),
]


# The two comics before the study: Mira slides in from the left, Ziravoz
# fades in on the right; each says a line and leaves.
COMICS = {
    "StudyIntro": """<comic>
  <appear character="Mira" from_x="-260" to_x="60" from_y="348" to_y="348">
    <sprite name="Mira" Z="1"/>
  </appear>
  <replic string="COMIC_STUDY_MIRA" bubble_x="280" bubble_y="420" text_width="480" text_height="100"/>
  <disappear character="Mira" offset_x="-320"/>
</comic>
""",
    "StudyHint": """<comic>
  <appear character="Ziravoz" from_x="724" to_x="724" from_y="348" to_y="348" from_opacity="0" to_opacity="1">
    <sprite name="Ziravoz" Z="1"/>
  </appear>
  <replic string="COMIC_STUDY_ZIRAVOZ" bubble_x="380" bubble_y="420" bubble_flip="true"/>
  <disappear character="Ziravoz" offset_opacity="-1"/>
</comic>
""",
}

# Objects that carry a sparkle.
STUDY_SPARKLING = ["Globe", "Clock", "Paperclip2"]


def study_script():
    lines = ["-- The study: six tasks of hidden objects, three paperclips among them.",
             "local level = play_field:GetLevelScreen()",
             "local function Place(name, picture, x, y, z)",
             "  return play_field:CreateObject(name, CreateAnimationByTextureName(picture), x, y, z, 0, 1, 1)",
             "end",
             "Place('background', 'data\\\\Texture\\\\Scenes\\\\Study.jpg', 512, 384, 0)",
             "play_field:IgnoreOnTestPoint('background')"]
    for name, picture, x, y in STUDY_OBJECTS:
        lines.append("Place('%s', 'data\\\\Texture\\\\Objects\\\\%s.png', %d, %d, 10)" % (name, picture, x, y))
    for singular, plural, objects in STUDY_TASKS:
        made = "CTask('%s')" % singular if plural is None else "CTask('%s', '%s')" % (singular, plural)
        adds = " ".join("task:AddObject('%s')" % name for name in objects)
        lines.append("do local task = %s %s level:AddTask(task) end" % (made, adds))
    lines.append("-- A few objects sparkle to draw the eye.")
    for name in STUDY_SPARKLING:
        lines.append("play_field:GetObject('%s'):AddParticleSystem("
                     "'data\\\\ParticleSystem\\\\Sparkle.psi', 'HintNewParticle', true)" % name)
    lines.append("""-- The panel shows the task list; a comic takes it over and gives it back.
level:GetPanel():SetMode(1)
-- The comics play one after the other before the search starts.
LoadSound('OnComicsStart', 'data\\\\Sound\\\\OnComicsStart.wav')
LoadSound('OnCharAppear', 'data\\\\Sound\\\\OnCharAppear.wav')
LoadSound('OnCharCame', 'data\\\\Sound\\\\OnCharCame.wav')
play_field:CreateComics('StudyIntro', '', true)
play_field:CreateComics('StudyHint', 'OnComicsEnd', true)
function OnComicsEnd() Log('OnComicsEnd') end""")
    lines.append("""-- Wind outside the window, looping, and the theme under it; both end with the level.
LoadSound('Wind', 'data\\\\Sound\\\\Wind.wav')
LoadMusic('Theme', 'data\\\\Music\\\\Theme.ogg')
AMBIENT = CreateSoundEntity('Wind')
AMBIENT:AttachTo(play_field)
AMBIENT:Play(true)
THEME = CreateMusicEntity('Theme')
THEME:AttachTo(play_field)
THEME:Play(true)""")
    lines.append("""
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
-- Everything found: back to a fresh menu.
function OnAllItemsFound()
  Log('OnAllItemsFound')
  local finished = play_field:GetLevelScreen()
  AMBIENT:StopSound()
  THEME:Stop(false)
  AMBIENT = nil
  THEME = nil
  ShowMenu()
  finished:DestroySelf()
  play_field:Stop()
end
function OnButtonPress(button) Log('OnButtonPress ' .. button) end
function OnClose() Log('OnClose') end
""")
    return "\n".join(lines)


APP_INI = "[SYSTEM]\r\nWindowed=1\r\nSysCursor=0\r\n"


def write(relative, text, newline="\n"):
    path = os.path.join(DATA, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline=newline) as out:
        out.write(text)


def draw_cursors():
    # An arrow, a pointing hand's dot and a magnifying glass, white on clear.
    image = Image.new("RGBA", (96, 32), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.polygon([(2, 2), (2, 24), (8, 18), (14, 28), (17, 26), (11, 17), (19, 17)],
                 fill=(255, 255, 255, 255), outline=(0, 0, 0, 255))
    draw.ellipse([38, 2, 52, 16], fill=(255, 220, 120, 255), outline=(0, 0, 0, 255))
    draw.ellipse([66, 2, 84, 20], outline=(255, 255, 255, 255), width=3)
    draw.line([(82, 18), (92, 28)], fill=(255, 255, 255, 255), width=4)
    path = os.path.join(DATA, "Resource", "cursors.png")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    image.save(path, optimize=False)


def main():
    font_maker = os.path.join(ROOT, "tools", "make-font.py")
    os.makedirs(os.path.join(DATA, "Font"), exist_ok=True)
    for name, size in FONTS:
        subprocess.check_call([sys.executable, font_maker, "--size", str(size), "--chars", "32-126",
                               "--out", os.path.join(DATA, "Font", name)])
    draw_cursors()
    write(os.path.join("Resource", "main.res"), RESOURCE_SCRIPT)
    write(os.path.join("text", "english.txt"), TEXTS)
    write(os.path.join("Lua", "GameInit.lua"), GAME_INIT)
    write(os.path.join("Screens", "LoadScreen.xml"), LOAD_SCREEN)
    write(os.path.join("Lua", "screens", "panel.lua"), PANEL_SCRIPT)
    write(os.path.join("Lua", "screens", "inventory.lua"), INVENTORY_SCRIPT)
    write(os.path.join("Lua", "Levels", "Study.lua"), study_script())
    for name, text in COMICS.items():
        write(os.path.join("Comics", name + ".xml"), text)
    write("app.ini", APP_INI, newline="")


if __name__ == "__main__":
    main()
