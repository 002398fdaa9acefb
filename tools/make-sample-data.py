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
"""

LOAD_SCREEN = """<LoadScreen>
    <ResourceToCache>data\\Texture\\Screens\\Menu.jpg</ResourceToCache>
</LoadScreen>
"""

GAME_INIT = """-- The sample game's start: a logo, the loading screen, the players
-- screen (new, delete, OK, scrolling; names typed into a text field) and the
-- menu (credits, exit).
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
  AddButton(PLAYERS, 'New', 60, 600, 'OnNewPlayer')
  AddButton(PLAYERS, 'Delete', 290, 600, 'OnDeletePlayer')
  AddButton(PLAYERS, 'Up', 780, 220, 'OnScrollUp')
  AddButton(PLAYERS, 'Down', 780, 500, 'OnScrollDown')
  AddButton(PLAYERS, 'OK', 744, 600, 'OnPlayersOK')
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
  GM:SavePlayers()
  PLAYERS:ScreenDestroy()
  ShowMenu()
end

function ShowMenu()
  MENU = CreateMenuScreen('menu')
  MENU:CreateAnimation('data\\\\Texture\\\\Screens\\\\Menu.jpg'):SetXY(512, 384)
  AddButton(MENU, 'Credits', 402, 420, 'OnCredits')
  AddButton(MENU, 'Exit', 402, 500, 'OnExit')
  GM:SetCurrentScreen(MENU)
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
    write("app.ini", APP_INI, newline="")


if __name__ == "__main__":
    main()
