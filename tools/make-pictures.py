#!/usr/bin/python3
"""Draws every picture of the sample game under data/Texture/.

Hidden objects and tools are Tango icons (public domain) rendered with
rsvg-convert, or drawn here where Tango has no such thing (key, chest); their
soft drop shadows are cut away, so what is not transparent is the object
itself and picking by pixel hits only the silhouette. Scene backgrounds are
cropped from gnome-backgrounds pictures and saved as JPEG. Buttons, panel
parts, the rope's pieces, logos and the comic characters are drawn with PIL.

Three-state buttons are one picture with the states stacked top to bottom:
up, over, down, each of the size given in the picture's row below.

Usage: make-pictures.py [--sources FILE]
With --sources, each packaged file used is appended to FILE as a line
"package|path|licence|what it became".
"""

import argparse
import io
import math
import os
import subprocess

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The output folder: data/ unless make-data.sh names another.
DATA = os.environ.get("QB_DATA_DIR") or os.path.join(ROOT, "data")
TEXTURE = os.path.join(DATA, "Texture")
TANGO = "/usr/share/icons/Tango/scalable/"
BACKGROUNDS = "/usr/share/backgrounds/gnome/"
FONTS = "/usr/share/fonts/truetype/dejavu/"
TANGO_LICENCE = "public domain"
BACKGROUND_LICENCE = "CC-BY-SA-3.0 (Jakub Steiner)"
DEJAVU_LICENCE = "Bitstream Vera Fonts licence with DejaVu changes in the public domain"

# Hidden objects: texture name, Tango icon, size in pixels. The resource
# script's reader takes a name that starts with one of its keywords ("Music",
# "Sound", "Font", ...) for that keyword, so no name here starts with one.
OBJECTS = [
    ("Book", "mimetypes/x-office-address-book", 72),
    ("Calendar", "apps/office-calendar", 64),
    ("Camera", "devices/camera-photo", 72),
    ("Microphone", "devices/audio-input-microphone", 64),
    ("Scissors", "actions/edit-cut", 64),
    ("Clipboard", "actions/edit-paste", 64),
    ("Magnifier", "actions/system-search", 64),
    ("Paperclip", "status/mail-attachment", 48),
    ("Heart", "emblems/emblem-favorite", 56),
    ("Envelope", "apps/internet-mail", 64),
    ("Note", "mimetypes/audio-x-generic", 56),
    ("Notepad", "apps/accessories-text-editor", 64),
    ("Cards", "categories/applications-games", 64),
    ("Globe", "apps/internet-web-browser", 72),
    ("Clock", "actions/appointment-new", 64),
]

sources = []

# Resource-script blocks for the pictures: (kind, name, texture file, sprite lines).
resources = []

# Sprites whose hot spot is their centre: things placed, dragged and flown by
# their middle, the logos the credits draw on their centre line, and the
# captioned button, whose caption is drawn centred on the
# button's position. Everything else (screens, panels, the other buttons)
# hangs from its top-left corner.
CENTRED = ("Objects/", "Tools/", "Particles/", "Minigames/Rope/", "Cursors/", "Logos/",
           "GUI/Buttons/Button.png")


def save(image, relative, sprite=None, states=1, group=0):
    """Saves a picture and declares it in the resource script: a texture of
    the picture's name and a sprite called `sprite` (default: the file's
    base name). A picture of `states` stacked states gets one sprite per
    state, named sprite, sprite + "Over", sprite + "Down". A picture of a
    resource group (loaded and freed with its group) is declared in it, with
    an animation of the same name for screens that show animations by name."""
    path = os.path.join(TEXTURE, relative)
    name = sprite or os.path.splitext(os.path.basename(relative))[0]
    w, h = image.size[0], image.size[1] // states
    centred = relative.startswith(CENTRED) and not relative.endswith(".jpg")
    hot = (w // 2, h // 2) if centred else (0, 0)
    in_group = " resgroup = %d" % group if group else ""
    blocks = ['Texture %s { filename = "data\\Texture\\%s"%s }' % (name, relative.replace("/", "\\"), in_group)]
    for i, suffix in enumerate(["", "Over", "Down"][:states]):
        blocks.append("Sprite %s%s { texture = %s rect = 0, %d, %d, %d hotspot = %d, %d%s }"
                      % (name, suffix, name, i * h, w, h, hot[0], hot[1], in_group))
    if group:
        blocks.append("Animation %s { texture = %s rect = 0, 0, %d, %d hotspot = %d, %d frames = 1 fps = 1%s }"
                      % (name, name, w, h, w // 2, h // 2, in_group))
    resources.extend(blocks)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if relative.endswith(".jpg"):
        image.convert("RGB").save(path, quality=88, optimize=True)
    else:
        image.save(path, optimize=True)


def tango(icon, size, use):
    path = os.path.realpath(TANGO + icon + ".svg")
    sources.append("tango-icon-theme|%s|%s|%s" % (path, TANGO_LICENCE, use))
    png = subprocess.check_output(["rsvg-convert", "-w", str(size), "-h", str(size), path])
    return Image.open(io.BytesIO(png)).convert("RGBA")


def silhouette(image, faint=48, shadow=120):
    """Cuts the drop shadow away and crops to what is left.

    Tango icons lie on a soft, dark, half-transparent ellipse: every pixel
    fainter than `faint`, and every dark one fainter than `shadow`, goes.
    """
    alpha = image.getchannel("A")
    dark = image.convert("L").point(lambda v: 255 if v < 70 else 0)
    faint_mask = alpha.point(lambda a: 255 if a < faint else 0)
    shadow_mask = ImageChops.multiply(alpha.point(lambda a: 255 if a < shadow else 0), dark)
    cut = ImageChops.lighter(faint_mask, shadow_mask)
    image.putalpha(ImageChops.subtract(alpha, cut))
    return image.crop(image.getchannel("A").getbbox())


def hit_area(image):
    """Makes a click anywhere on an object find it.

    Picking is by pixel (alpha above 0), so a thin wire such as a paperclip
    reacts only on the wire. Every clear pixel inside the convex hull of the
    picture gets alpha 1, invisible, with the colour of its nearest drawn
    pixel, so that filtered edges blend towards the object's own colours and
    do not darken.
    """
    w, h = image.size
    pixels = image.load()
    drawn = [(x, y) for y in range(h) for x in range(w) if pixels[x, y][3] > 0]
    if len(drawn) < 3:
        return image
    # The hull by the monotone chain, over the drawn pixels' corners.
    corners = sorted({(x + dx, y + dy) for x, y in drawn for dx in (0, 1) for dy in (0, 1)})

    def cross(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])

    def chain(points):
        out = []
        for p in points:
            while len(out) >= 2 and cross(out[-2], out[-1], p) <= 0:
                out.pop()
            out.append(p)
        return out[:-1]
    hull = chain(corners) + chain(corners[::-1])
    inside = Image.new("L", (w, h), 0)
    # Pixel (x, y) covers the square from (x, y) to (x + 1, y + 1); its centre decides.
    ImageDraw.Draw(inside).polygon([(x - 0.5, y - 0.5) for x, y in hull], fill=255)
    inside = inside.load()
    # Nearest drawn colour by a breadth-first spread from the drawn pixels.
    colour = {(x, y): pixels[x, y][:3] for x, y in drawn}
    front = drawn
    while front:
        grown = []
        for x, y in front:
            for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                if 0 <= nx < w and 0 <= ny < h and (nx, ny) not in colour and inside[nx, ny]:
                    colour[(nx, ny)] = colour[(x, y)]
                    grown.append((nx, ny))
        front = grown
    for (x, y), rgb in colour.items():
        if pixels[x, y][3] == 0:
            pixels[x, y] = rgb + (1,)
    return image


def font(name, size):
    sources.append("fonts-dejavu-core|%s|%s|lettering drawn into data/Texture/" % (FONTS + name, DEJAVU_LICENCE))
    return ImageFont.truetype(FONTS + name, size)


def vertical_gradient(size, top, bottom):
    w, h = size
    image = Image.new("RGBA", size)
    draw = ImageDraw.Draw(image)
    for y in range(h):
        t = y / max(1, h - 1)
        draw.line([(0, y), (w, y)], fill=tuple(int(a + (b - a) * t) for a, b in zip(top, bottom)))
    return image


def rounded(size, radius, top, bottom, outline=None, width=2):
    """A rounded plate filled with a vertical gradient."""
    plate = vertical_gradient(size, top, bottom)
    mask = Image.new("L", size, 0)
    ImageDraw.Draw(mask).rounded_rectangle([0, 0, size[0] - 1, size[1] - 1], radius, fill=255)
    plate.putalpha(mask)
    if outline:
        ImageDraw.Draw(plate).rounded_rectangle([0, 0, size[0] - 1, size[1] - 1], radius,
                                                outline=outline, width=width)
    return plate


def shadowed(image, offset=(3, 4), blur=3, opacity=110):
    """The picture over a soft shadow, on a canvas grown to hold both."""
    pad = blur * 2 + max(offset)
    canvas = Image.new("RGBA", (image.width + 2 * pad, image.height + 2 * pad), (0, 0, 0, 0))
    shadow = Image.new("RGBA", image.size, (0, 0, 0, opacity))
    shadow.putalpha(ImageChops.multiply(image.getchannel("A"), Image.new("L", image.size, opacity)))
    canvas.alpha_composite(shadow, (pad + offset[0], pad + offset[1]))
    canvas = canvas.filter(ImageFilter.GaussianBlur(blur))
    canvas.alpha_composite(image, (pad, pad))
    return canvas


# --- backgrounds --------------------------------------------------------------------------


def background(file, box, use):
    """Crops box (x, y, w, h with w:h = 4:3) from a 4096 x 4096 picture to 1024 x 768."""
    path = BACKGROUNDS + file
    sources.append("gnome-backgrounds|%s|%s|%s" % (path, BACKGROUND_LICENCE, use))
    x, y, w, h = box
    return Image.open(path).convert("RGB").crop((x, y, x + w, y + h)).resize((1024, 768), Image.LANCZOS)


def draw_door(scene):
    """A dark panelled door with its frame and a brass knob, x 22 to 142 and y 300 to 650
    (the level's door region)."""
    shade = Image.new("RGBA", (1024, 768), (0, 0, 0, 0))
    ImageDraw.Draw(shade).rectangle([20, 298, 150, 650], fill=(0, 0, 0, 110))
    scene.alpha_composite(shade.filter(ImageFilter.GaussianBlur(5)))
    scene.alpha_composite(vertical_gradient((132, 356), (118, 76, 40, 255), (84, 52, 26, 255)), (16, 294))
    scene.alpha_composite(vertical_gradient((120, 350), (92, 54, 28, 255), (62, 36, 18, 255)), (22, 300))
    draw = ImageDraw.Draw(scene)
    draw.rectangle([16, 294, 147, 650], outline=(40, 24, 12, 255), width=2)
    for top, bottom in ((318, 460), (486, 632)):
        draw.rectangle([36, top, 128, bottom], outline=(44, 26, 12, 255), width=3)
        draw.line([(39, bottom - 1), (127, bottom - 1)], fill=(130, 88, 50, 255), width=1)
    draw.ellipse([116, 466, 130, 480], fill=(226, 184, 84, 255), outline=(110, 80, 20, 255), width=2)


def draw_study():
    """Wooden wall with a door on the left, three shelves and a floor: the level's scene."""
    scene = background("wood-l.webp", (0, 800, 3072, 2304), "data/Texture/Scenes/Study.jpg").convert("RGBA")
    draw = ImageDraw.Draw(scene)
    draw_door(scene)
    for y in (250, 430, 610):
        shade = Image.new("RGBA", (1024, 26), (0, 0, 0, 0))
        ImageDraw.Draw(shade).rectangle([160, 0, 984, 25], fill=(0, 0, 0, 90))
        scene.alpha_composite(shade.filter(ImageFilter.GaussianBlur(6)), (0, y + 10))
        scene.alpha_composite(vertical_gradient((824, 18), (150, 98, 58, 255), (92, 56, 30, 255)), (160, y))
        draw.line([(160, y), (984, y)], fill=(196, 140, 90, 255), width=2)
    scene.alpha_composite(vertical_gradient((1024, 118), (70, 44, 26, 255), (40, 24, 14, 255)), (0, 650))
    draw.line([(0, 650), (1024, 650)], fill=(120, 80, 48, 255), width=3)
    return scene


# Where the rope of the mini-game hangs from; the level script uses the same point.
ROPE_ANCHOR = (300, 150)


def draw_rope_scene():
    """A dark plank wall lit from above, a beam across its top with the eyelet
    the rope hangs from, and a stone floor: the rope mini-game's scene."""
    scene = background("wood-d.webp", (512, 0, 3072, 2304), "data/Texture/Minigames/Rope/Background.jpg")
    scene = scene.convert("RGBA")
    draw = ImageDraw.Draw(scene)
    shade = Image.new("RGBA", (1024, 40), (0, 0, 0, 0))
    ImageDraw.Draw(shade).rectangle([0, 0, 1023, 24], fill=(0, 0, 0, 120))
    scene.alpha_composite(shade.filter(ImageFilter.GaussianBlur(8)), (0, 138))
    scene.alpha_composite(vertical_gradient((1024, 48), (128, 84, 46, 255), (62, 38, 18, 255)), (0, 92))
    draw.line([(0, 92), (1024, 92)], fill=(186, 132, 80, 255), width=2)
    draw.line([(0, 139), (1024, 139)], fill=(36, 20, 8, 255), width=2)
    for x in range(60, 1024, 180):
        draw.ellipse([x - 5, 111, x + 5, 121], fill=(70, 70, 76, 255), outline=(30, 30, 34, 255))
    ax, ay = ROPE_ANCHOR
    steel, dark = (176, 180, 190, 255), (60, 62, 70, 255)
    draw.rectangle([ax - 14, 126, ax + 14, 140], fill=steel, outline=dark)
    draw.ellipse([ax - 10, ay - 12, ax + 10, ay + 8], outline=dark, width=6)
    draw.ellipse([ax - 9, ay - 11, ax + 9, ay + 7], outline=steel, width=3)
    floor = vertical_gradient((1024, 158), (74, 70, 66, 255), (30, 28, 26, 255))
    fdraw = ImageDraw.Draw(floor)
    for y in (40, 90):
        fdraw.line([(0, y), (1024, y)], fill=(40, 38, 36, 255), width=2)
    for row, y0 in enumerate((0, 40, 90)):
        for x in range(40 + row * 60, 1024, 170):
            fdraw.line([(x, y0), (x - 8, y0 + (40 if row < 2 else 68))], fill=(40, 38, 36, 255), width=2)
    scene.alpha_composite(floor, (0, 610))
    draw.line([(0, 610), (1024, 610)], fill=(110, 104, 96, 255), width=3)
    return scene


def draw_backgrounds():
    save(draw_study(), "Scenes/Study.jpg", "StudyScene")
    save(draw_rope_scene(), "Minigames/Rope/Background.jpg", "RopeBackground")
    save(background("truchet-d.webp", (1024, 512, 2048, 1536), "data/Texture/Screens/Menu.jpg"),
         "Screens/Menu.jpg", "MenuBackground")


# --- objects and tools --------------------------------------------------------------------


def draw_key(size):
    """A brass key lying diagonally, bow up left."""
    big = size * 4
    image = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    brass, dark, light = (214, 170, 60, 255), (120, 86, 20, 255), (250, 226, 140, 255)
    s = big / 64
    draw.ellipse([4 * s, 4 * s, 26 * s, 26 * s], fill=brass, outline=dark, width=int(2 * s))
    draw.ellipse([10 * s, 10 * s, 20 * s, 20 * s], fill=(0, 0, 0, 0), outline=dark, width=int(2 * s))
    draw.line([(22 * s, 22 * s), (58 * s, 58 * s)], fill=dark, width=int(8 * s))
    draw.line([(22 * s, 22 * s), (58 * s, 58 * s)], fill=brass, width=int(5 * s))
    for t in (44, 52):
        draw.polygon([(t * s, t * s), ((t + 4) * s, (t + 4) * s), ((t - 4) * s, (t + 12) * s),
                      ((t - 8) * s, (t + 8) * s)], fill=brass, outline=dark)
    draw.arc([7 * s, 7 * s, 23 * s, 23 * s], 200, 290, fill=light, width=int(2 * s))
    return image.resize((size, size), Image.LANCZOS)


# The row of the chest's picture where its front begins.
CHEST_FRONT_TOP = 52


def draw_chest(opened):
    """A wooden chest with iron bands; the opened one shows its dark inside."""
    w, h = 120, 110
    image = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    wood, wood_dark, iron = (150, 92, 44, 255), (96, 56, 24, 255), (70, 70, 78, 255)
    body = vertical_gradient((116, 56), (160, 100, 50, 255), (110, 64, 30, 255))
    image.alpha_composite(body, (2, 52))
    draw = ImageDraw.Draw(image)
    draw.rectangle([2, 52, 117, 107], outline=wood_dark, width=2)
    if opened:
        draw.polygon([(6, 52), (114, 52), (104, 40), (16, 40)], fill=(40, 24, 12, 255))
        draw.polygon([(14, 40), (106, 40), (112, 2), (8, 2)], fill=wood, outline=wood_dark)
        draw.rectangle([24, 2, 34, 40], fill=iron)
        draw.rectangle([86, 2, 96, 40], fill=iron)
        draw.ellipse([50, 44, 70, 54], fill=(250, 214, 90, 255))
    else:
        draw.chord([2, 14, 117, 90], 180, 360, fill=wood, outline=wood_dark, width=2)
        draw.rectangle([24, 16, 34, 52], fill=iron)
        draw.rectangle([86, 16, 96, 52], fill=iron)
        draw.rectangle([50, 44, 70, 66], fill=(200, 170, 70, 255), outline=(90, 70, 20, 255), width=2)
        draw.ellipse([57, 52, 63, 58], fill=(30, 20, 10, 255))
    draw.rectangle([24, 52, 34, 107], fill=iron)
    draw.rectangle([86, 52, 96, 107], fill=iron)
    return image


def draw_objects():
    for name, icon, size in OBJECTS:
        save(hit_area(silhouette(tango(icon, size, "data/Texture/Objects/%s.png" % name))), "Objects/%s.png" % name)
    save(draw_chest(False), "Objects/Chest.png")
    opened = draw_chest(True)
    save(opened, "Objects/ChestOpen.png")
    # The open chest's front alone, on the same canvas: drawn over what
    # stands inside the chest, so that it stands behind the front.
    front = opened.copy()
    front.paste((0, 0, 0, 0), (0, 0, front.width, CHEST_FRONT_TOP))
    save(front, "Objects/ChestOpenFront.png")
    key = silhouette(draw_key(64))
    save(hit_area(key.copy()), "Tools/Key.png")
    icon = Image.new("RGBA", (56, 56), (0, 0, 0, 0))
    small = key.resize((40, 40), Image.LANCZOS)
    icon.alpha_composite(small, (8, 8))
    save(icon, "Tools/KeyIcon.png")
    door = silhouette(tango("actions/system-log-out", 32, "data/Texture/Cursors/Door.png"))
    canvas = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    canvas.alpha_composite(door, ((32 - door.width) // 2, (32 - door.height) // 2))
    save(canvas, "Cursors/Door.png")
    resources.append("Animation CursorDoor { texture = Door rect = 0, 0, 32, 32 hotspot = 16, 16 frames = 1 fps = 1 }")


# --- GUI ----------------------------------------------------------------------------------


def three_states(width, height, radius, colours, label=None, label_size=20):
    """Up, over and down states of a plate button, stacked top to bottom."""
    top, bottom = colours
    lighter = tuple(min(255, c + 35) for c in top[:3]) + (255,)
    lighter_bottom = tuple(min(255, c + 35) for c in bottom[:3]) + (255,)
    strip = Image.new("RGBA", (width, 3 * height), (0, 0, 0, 0))
    states = [(top, bottom, 0), (lighter, lighter_bottom, 0), (bottom, top, 2)]
    for i, (a, b, shift) in enumerate(states):
        plate = rounded((width, height), radius, a, b, outline=(40, 28, 16, 255))
        # Drawing on an RGBA picture replaces its pixels, alpha included: the
        # sheen and the caption's shadow go on a layer of their own that is
        # then laid over the plate, so they do not punch see-through holes.
        layer = Image.new("RGBA", plate.size, (0, 0, 0, 0))
        draw = ImageDraw.Draw(layer)
        draw.rounded_rectangle([3, 3, width - 4, height // 2], radius - 2, outline=(255, 255, 255, 60), width=1)
        if label:
            f = font("DejaVuSerif-Bold.ttf", label_size)
            box = draw.textbbox((0, 0), label, font=f)
            x = (width - (box[2] - box[0])) // 2 - box[0]
            y = (height - (box[3] - box[1])) // 2 - box[1] + shift
            draw.text((x + 1, y + 1), label, font=f, fill=(0, 0, 0, 140))
            draw.text((x, y), label, font=f, fill=(255, 244, 214, 255))
        plate.alpha_composite(layer)
        strip.alpha_composite(plate, (0, i * height))
    return strip


def draw_round_button(symbol):
    """A round button (40 px) for the panel, with a drawn symbol; states stacked."""
    size = 48
    strip = Image.new("RGBA", (size, 3 * size), (0, 0, 0, 0))
    for i, (a, b) in enumerate([((120, 84, 48), (70, 44, 22)), ((160, 116, 64), (96, 62, 30)),
                                ((70, 44, 22), (120, 84, 48))]):
        plate = vertical_gradient((size, size), a + (255,), b + (255,))
        mask = Image.new("L", (size, size), 0)
        ImageDraw.Draw(mask).ellipse([1, 1, size - 2, size - 2], fill=255)
        plate.putalpha(mask)
        draw = ImageDraw.Draw(plate)
        draw.ellipse([1, 1, size - 2, size - 2], outline=(230, 190, 110, 255), width=2)
        gold = (250, 224, 140, 255)
        if symbol == "pause":
            draw.rectangle([16, 14, 21, 34], fill=gold)
            draw.rectangle([27, 14, 32, 34], fill=gold)
        elif symbol == "menu":
            for y in (15, 23, 31):
                draw.rectangle([14, y, 34, y + 3], fill=gold)
        elif symbol == "hint":
            draw.ellipse([16, 10, 32, 28], fill=gold)
            draw.rectangle([20, 27, 28, 35], fill=gold)
            draw.line([(20, 38), (28, 38)], fill=gold, width=2)
        strip.alpha_composite(plate, (0, i * size))
    return strip


def draw_panel():
    """The task panel along the bottom: a wooden board with a frame."""
    w, h = 1024, 128
    panel = vertical_gradient((w, h), (112, 72, 40, 240), (58, 34, 16, 250))
    draw = ImageDraw.Draw(panel)
    draw.rectangle([0, 0, w - 1, 5], fill=(200, 150, 80, 255))
    draw.rectangle([0, 6, w - 1, 8], fill=(60, 36, 14, 255))
    # The dividers frame the task lines, which run from x 212 to 817, between
    # the inventory's slot on the left and the pause and hint buttons on the right.
    for x in (196, 828):
        draw.line([(x, 18), (x, h - 10)], fill=(50, 30, 12, 255), width=3)
        draw.line([(x + 3, 18), (x + 3, h - 10)], fill=(150, 104, 56, 255), width=1)
    return panel


# The hint dial. The panel cuts its fill from 10 x 34 strips hung from a point
# STRIP_HANG px down the strip, turned about the dial's centre and stretched along
# their length by up to DIAL_ASPECT, so that the fill sweeps an ellipse that
# much wider than tall. The ring is drawn on the same ellipse: a distance d
# from the centre means d straight up and DIAL_ASPECT * d to the side. The
# fill covers the track from DIAL_INNER to DIAL_OUTER.
DIAL_ASPECT = 1.314
DIAL_INNER, DIAL_OUTER = 23, 31
STRIP_HANG = 32
DIAL_SIZE = (92, 72)
# Ovals are drawn this many times larger and scaled down, for smooth edges.
OVERSAMPLE = 4


def dial_oval(size, d_outer, d_inner=0):
    """A mask of the dial's elliptic band from d_inner to d_outer around the
    picture's centre (its hot spot)."""
    big = Image.new("L", (size[0] * OVERSAMPLE, size[1] * OVERSAMPLE), 0)
    draw = ImageDraw.Draw(big)
    cx, cy = big.size[0] / 2, big.size[1] / 2
    for d, value in ((d_outer, 255), (d_inner, 0)):
        if d > 0:
            rx, ry = d * DIAL_ASPECT * OVERSAMPLE, d * OVERSAMPLE
            draw.ellipse([cx - rx, cy - ry, cx + rx, cy + ry], fill=value)
    return big.reduce(OVERSAMPLE)


def dial_point(size, d, angle):
    """Where the dial's fill stands at distance d and angle (radians,
    clockwise from the top)."""
    s, c = math.sin(angle), math.cos(angle)
    stretch = DIAL_ASPECT / math.hypot(s, DIAL_ASPECT * c)
    return size[0] / 2 + d * stretch * s, size[1] / 2 - d * stretch * c


def dial_rims():
    """The gold rims that edge the dial's track, and a mark at the top where
    the fill starts and ends."""
    rims = Image.new("RGBA", DIAL_SIZE, (0, 0, 0, 0))
    gold = Image.new("RGBA", DIAL_SIZE, (230, 190, 110, 255))
    band = ImageChops.lighter(dial_oval(DIAL_SIZE, DIAL_OUTER + 2.5, DIAL_OUTER),
                              dial_oval(DIAL_SIZE, DIAL_INNER, DIAL_INNER - 2))
    rims.paste(gold, (0, 0), band)
    x = DIAL_SIZE[0] / 2
    ImageDraw.Draw(rims).rectangle([x - 6, DIAL_SIZE[1] / 2 - DIAL_OUTER - 1, x + 5, DIAL_SIZE[1] / 2 - DIAL_INNER],
                                   fill=(230, 190, 110, 255))
    return rims


def draw_timer():
    """The hint dial's timer: the rims it lays over the filling track (drawn
    under and over the fill), and the fill's strip (10 x 34), gold on the
    rows that cross the track and clear elsewhere. The strips are drawn
    filtered and turned, so the gold is kept to a narrow middle that the
    next strips overlap, and the clear texels round it carry the gold's
    colour: filtering toward clear black would fringe every strip with a
    dark line. Turned on its own under the dial's glass, the strip shows as
    the timer's hand."""
    top, bottom = STRIP_HANG - DIAL_OUTER, STRIP_HANG - DIAL_INNER - 1
    band = vertical_gradient((1, bottom - top + 1), (255, 226, 120, 255), (214, 132, 40, 255))
    fill = Image.new("RGBA", (10, 34))
    for y in range(34):
        r, g, b, _ = band.getpixel((0, min(max(y, top), bottom) - top))
        for x in range(10):
            solid = top <= y <= bottom and 3 <= x <= 6
            fill.putpixel((x, y), (r, g, b, 255 if solid else 0))
    return dial_rims(), fill


def draw_timer_activation():
    """Eight frames side by side of a ring of light swelling and fading around
    the hint dial, on its ellipse; the first and the last are blank."""
    (w, h), frames = (120, 96), 8
    strip = Image.new("RGBA", (w * frames, h), (0, 0, 0, 0))
    for i in range(1, frames - 1):
        strength = math.sin(math.pi * i / (frames - 1))
        d = 28 + 2 * i
        ring = dial_oval((w, h), d + 3, d - 3)
        glow = Image.new("RGBA", (w, h), (255, 236, 150, 0))
        glow.putalpha(ring.point(lambda a: a * 230 * strength // 255))
        strip.alpha_composite(glow.filter(ImageFilter.GaussianBlur(2)), (i * w, 0))
    return strip


def draw_hint_dial():
    """The hint button's dial: an oval track that the hint timer fills,
    between gold rims, round a face of tinted glass with a mark every five
    seconds. Picking is by pixel, so the face is nowhere fully clear and a
    click anywhere on the dial hits it; the timer's hand under the button
    still shows through."""
    dial = Image.new("RGBA", DIAL_SIZE, (0, 0, 0, 0))
    face = vertical_gradient(DIAL_SIZE, (110, 72, 36, 110), (60, 38, 18, 140))
    dial.paste(face, (0, 0), dial_oval(DIAL_SIZE, DIAL_INNER))
    track = vertical_gradient(DIAL_SIZE, (46, 30, 16, 255), (30, 18, 8, 255))
    dial.paste(track, (0, 0), dial_oval(DIAL_SIZE, DIAL_OUTER, DIAL_INNER))
    draw = ImageDraw.Draw(dial)
    for i in range(12):
        a = i * math.pi / 6
        draw.line([dial_point(DIAL_SIZE, DIAL_INNER - 7, a), dial_point(DIAL_SIZE, DIAL_INNER - 3, a)],
                  fill=(255, 240, 200, 255), width=2)
    dial.alpha_composite(dial_rims())
    return dial


def draw_skip_faces():
    """The skip button's face over the dial, ready and waiting: two arrows."""
    faces = []
    for fill in ((255, 230, 140, 255), (130, 116, 96, 255)):
        face = Image.new("RGBA", (64, 64), (0, 0, 0, 0))
        draw = ImageDraw.Draw(face)
        for x in (18, 32):
            draw.polygon([(x, 20), (x + 14, 32), (x, 44)], fill=fill, outline=(70, 44, 20, 255))
        faces.append(face)
    return faces


def draw_window():
    """The popup window: parchment with a wooden frame."""
    w, h = 420, 260
    frame = rounded((w, h), 18, (120, 80, 44, 255), (72, 44, 20, 255), outline=(40, 24, 10, 255), width=3)
    inner = rounded((w - 28, h - 28), 10, (250, 238, 206, 255), (226, 204, 160, 255), outline=(160, 120, 70, 255))
    frame.alpha_composite(inner, (14, 14))
    return frame


def draw_bubble():
    """A comic speech bubble, wide and low: it holds the two lines of a
    replic at the bottom of the screen, where the comic writes them, and its
    tail points up left to the speaker (mirrored, up right). Dark inside, as
    the comics' letters are light."""
    w, h = 480, 76
    body = 22
    bubble = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    draw = ImageDraw.Draw(bubble)
    rim, inside = (236, 214, 160, 255), (46, 32, 22, 240)
    draw.polygon([(62, body + 8), (30, 0), (112, body + 8)], fill=rim)
    draw.rounded_rectangle([0, body, w - 1, h - 1], 24, fill=rim)
    draw.rounded_rectangle([3, body + 3, w - 4, h - 4], 21, fill=inside)
    draw.polygon([(66, body + 6), (35, 5), (106, body + 6)], fill=inside)
    return bubble


def draw_arrow():
    """The tutorial's pointing arrow, pointing down."""
    arrow = Image.new("RGBA", (48, 64), (0, 0, 0, 0))
    draw = ImageDraw.Draw(arrow)
    points = [(16, 2), (32, 2), (32, 34), (46, 34), (24, 62), (2, 34), (16, 34)]
    draw.polygon(points, fill=(255, 206, 60, 255), outline=(110, 60, 10, 255))
    return arrow


def draw_progress_frame():
    """The progress bar's frame (400 x 24). The bar draws it over its fill, so
    only the rim is solid: the inside is clear glass with a sheen on its upper
    half, letting the fill and the screen behind show through."""
    w, h = 400, 24
    frame = rounded((w, h), 12, (70, 46, 24, 255), (40, 26, 14, 255), outline=(200, 150, 80, 255), width=2)
    hole = Image.new("L", (w, h), 0)
    # The fill spans the bar less its 5-pixel margins.
    ImageDraw.Draw(hole).rounded_rectangle([5, 5, w - 6, h - 6], 7, fill=255)
    frame.putalpha(ImageChops.subtract(frame.getchannel("A"), hole))
    sheen = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    ImageDraw.Draw(sheen).rounded_rectangle([6, 6, w - 7, h // 2], 5, fill=(255, 255, 255, 60))
    frame.alpha_composite(sheen)
    return frame


def draw_controls():
    """Slider track and thumb, check box (off, on stacked), progress bar back and fill, text field."""
    track = rounded((300, 14), 7, (50, 32, 16, 255), (100, 66, 34, 255), outline=(200, 150, 80, 255), width=1)
    thumb = Image.new("RGBA", (28, 28), (0, 0, 0, 0))
    ImageDraw.Draw(thumb).ellipse([1, 1, 26, 26], fill=(230, 190, 110, 255), outline=(80, 50, 20, 255), width=2)
    check = Image.new("RGBA", (32, 64), (0, 0, 0, 0))
    for i in range(2):
        box = rounded((32, 32), 5, (250, 238, 206, 255), (220, 196, 150, 255), outline=(80, 50, 20, 255))
        if i:
            ImageDraw.Draw(box).line([(7, 16), (14, 24), (26, 7)], fill=(40, 120, 40, 255), width=4)
        check.alpha_composite(box, (0, 32 * i))
    bar_back = draw_progress_frame()
    bar_fill = rounded((392, 16), 8, (255, 230, 120, 255), (220, 120, 30, 255))
    # As wide as the longest name of the widest letters on the players screen.
    field = rounded((880, 40), 6, (250, 244, 226, 255), (232, 220, 190, 255), outline=(80, 50, 20, 255))
    return track, thumb, check, bar_back, bar_fill, field


def draw_gui():
    brown = ((160, 110, 58, 255), (96, 60, 26, 255))
    green = ((96, 150, 70, 255), (50, 96, 36, 255))
    save(three_states(220, 52, 14, brown), "GUI/Buttons/Button.png", states=3)
    save(three_states(120, 44, 12, green, "Yes", 20), "GUI/Buttons/ButtonYes.png", states=3)
    save(three_states(120, 44, 12, brown, "No", 20), "GUI/Buttons/ButtonNo.png", states=3)
    for symbol in ("pause", "menu", "hint"):
        save(draw_round_button(symbol), "GUI/Buttons/%s.png" % symbol.capitalize(),
             "Button" + symbol.capitalize(), states=3)
    # The panel's pause button is a scene object: one picture, its up state.
    save(draw_round_button("pause").crop((0, 0, 48, 48)), "GUI/Panel/Pause.png")
    save(draw_panel(), "GUI/Panel/Panel.png")
    back, fill = draw_timer()
    save(back, "GUI/Panel/Timer/timer_back.png")
    save(fill, "GUI/Panel/Timer/timer_fill.png")
    save(draw_timer_activation(), "GUI/Panel/Timer/timer_activation.png")
    # The glow the hint button gives as its wait runs out: once through,
    # blank at both ends so that nothing shows before and after.
    resources.append("Animation timer_activation_anim { texture = timer_activation rect = 0, 0, 120, 96 "
                     "hotspot = 60, 48 frames = 8 fps = 16 mode = FORWARD, NOLOOP }")
    save(draw_hint_dial(), "GUI/Panel/HintDial.png")
    ready, waiting = draw_skip_faces()
    save(ready, "GUI/Panel/Skip.png")
    save(waiting, "GUI/Panel/SkipWait.png")
    slot = rounded((64, 64), 10, (60, 38, 18, 220), (90, 60, 30, 220), outline=(200, 150, 80, 255))
    save(slot, "GUI/Panel/InventorySlot.png")
    save(draw_window(), "GUI/Window04.png")
    save(draw_bubble(), "GUI/Bubble.png")
    save(draw_arrow(), "GUI/TutorialArrow.png")
    names = ("SliderTrack", "SliderThumb", "CheckBox", "ProgressBack", "ProgressFill", "TextField")
    for name, image in zip(names, draw_controls()):
        save(image, "GUI/Controls/%s.png" % name)
        if name == "CheckBox":
            # Each state on its own too, for a check box that takes a whole
            # texture per state.
            save(image.crop((0, 0, 32, 32)), "GUI/Controls/CheckBoxOff.png")
            save(image.crop((0, 32, 32, 64)), "GUI/Controls/CheckBoxOn.png")
    spark = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    for r in range(16, 0, -1):
        a = int(255 * (1 - r / 16) ** 1.6)
        ImageDraw.Draw(spark).ellipse([16 - r, 16 - r, 15 + r, 15 + r], fill=(255, 255, 255, a))
    save(spark, "Particles/Spark.png", "HintNewParticle")
    resources.append("Sprite ZoneHighlightParticle { texture = HintNewParticle rect = 0, 0, 32, 32 "
                     "hotspot = 16, 16 blendmode = COLORMUL, ALPHAADD, NOZWRITE }")


# --- rope mini-game -------------------------------------------------------------------------


def draw_rope():
    """One rope link (a twisted strand, 16 x 32), the clamp at its end and the hook it must reach.

    The rope stretches each of its pictures over a whole link, and a texture
    is kept at power-of-two sizes: the link and the clamp have such sizes, so
    that no transparent margin opens a gap between the links."""
    # A strand that fills its width, so that link joins link without a gap:
    # rounded by its shading, twisted by its diagonal grooves.
    link = Image.new("RGBA", (16, 32), (0, 0, 0, 0))
    for x in range(16):
        t = abs(x - 7.5) / 7.5
        shade = tuple(int(a + (b - a) * t * t) for a, b in zip((232, 198, 132), (116, 82, 40))) + (255,)
        ImageDraw.Draw(link).line([(x, 0), (x, 31)], fill=shade)
    draw = ImageDraw.Draw(link)
    for y in (-8, 0, 8, 16, 24):
        draw.line([(0, y), (15, y + 8)], fill=(108, 74, 34, 255), width=2)
    save(link, "Minigames/Rope/link.png")

    # The clamp is drawn over the last link with the picture's top at the
    # free end: a ring there, the brass collar that binds the rope below it.
    klema = Image.new("RGBA", (32, 64), (0, 0, 0, 0))
    draw = ImageDraw.Draw(klema)
    steel, dark = (176, 180, 190, 255), (60, 62, 70, 255)
    draw.ellipse([1, 0, 30, 26], fill=dark)
    draw.ellipse([8, 7, 23, 19], fill=(0, 0, 0, 0))
    draw.ellipse([3, 2, 28, 24], outline=steel, width=4)
    draw.polygon([(3, 24), (28, 24), (25, 63), (6, 63)], fill=(204, 164, 72, 255), outline=(110, 80, 30, 255))
    for y in (32, 42, 52):
        draw.line([(6, y), (25, y)], fill=(120, 90, 36, 255), width=3)
    save(klema, "Minigames/Rope/klema.png")

    # A hook screwed to the wall on a plate, its bowl open upward.
    hook = Image.new("RGBA", (56, 80), (0, 0, 0, 0))
    draw = ImageDraw.Draw(hook)
    draw.rounded_rectangle([16, 0, 44, 22], 4, fill=(92, 60, 30, 255), outline=(40, 24, 10, 255), width=2)
    for x in (23, 37):
        draw.ellipse([x - 3, 8, x + 3, 14], fill=steel, outline=dark)
    draw.rectangle([26, 18, 34, 54], fill=dark)
    draw.rectangle([28, 18, 32, 54], fill=steel)
    draw.arc([4, 34, 34, 74], 0, 180, fill=dark, width=9)
    draw.arc([6, 36, 32, 72], 0, 180, fill=steel, width=5)
    draw.rectangle([3, 44, 11, 56], fill=dark)
    draw.rectangle([5, 44, 9, 56], fill=steel)
    draw.polygon([(3, 44), (11, 44), (7, 36)], fill=dark)
    save(hook, "Minigames/Rope/hook.png")


# --- logos and comics -------------------------------------------------------------------------


def draw_logo(text, sub, size, colours, sub_face="DejaVuSerif-Italic.ttf", sub_size=None):
    f = font("DejaVuSerif-Bold.ttf", size)
    fs = font(sub_face, sub_size or max(12, size // 3))
    probe = ImageDraw.Draw(Image.new("RGBA", (1, 1)))
    box = probe.textbbox((0, 0), text, font=f)
    sbox = probe.textbbox((0, 0), sub, font=fs) if sub else (0, 0, 0, 0)
    w = max(box[2] - box[0], sbox[2] - sbox[0]) + 24
    h = (box[3] - box[1]) + (sbox[3] - sbox[1] + 12 if sub else 0) + 24
    image = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    x = (w - (box[2] - box[0])) // 2 - box[0]
    draw.text((x, 12 - box[1]), text, font=f, fill=colours[0], stroke_width=max(2, size // 20),
              stroke_fill=colours[1])
    if sub:
        sx = (w - (sbox[2] - sbox[0])) // 2 - sbox[0]
        draw.text((sx, 12 + box[3] - box[1] + 12 - sbox[1]), sub, font=fs, fill=colours[2])
    return shadowed(image)


def draw_logos():
    gold = ((252, 220, 120, 255), (90, 50, 10, 255), (240, 230, 210, 255))
    teal = ((120, 220, 210, 255), (10, 60, 70, 255), (220, 240, 240, 255))
    tolvane = draw_logo("Tolvane", "games", 96, teal)
    save(tolvane, "Logos/Tolvane.png", "TolvaneLogo")
    # The small mark is the logo scaled to a third, its "games" drawn larger
    # and bolder first so that it is still readable there.
    mini = draw_logo("Tolvane", "games", 96, teal, "DejaVuSans-Bold.ttf", 40)
    save(mini.resize((mini.width // 3, mini.height // 3), Image.LANCZOS), "Logos/TolvaneMini.png",
         "TolvaneLogoMini")
    quill = draw_logo("Quillbury", "Ziravoz of Marrowdale", 88, gold)
    save(quill, "Logos/Quillbury.png", "QuillburyLogo")
    draw_intro(quill)
    save(quill.resize((quill.width // 2, quill.height // 2), Image.LANCZOS), "Logos/QuillburyCredits.png",
         "QuillburyLogoCredits")


def draw_character(robe, hair, hat):
    """A comic character from the waist up, drawn large and scaled down: a
    robe with sleeves and hands, a face with eyes, brows, a smile and hair,
    and a pointed hat and a beard for the one given a hat."""
    k = 4
    w, h = 220, 400
    image = Image.new("RGBA", (w * k, h * k), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)

    def at(*points):
        return [(x * k, y * k) for x, y in points]

    def box(x1, y1, x2, y2):
        return [x1 * k, y1 * k, x2 * k, y2 * k]

    skin, skin_dark = (242, 204, 168, 255), (170, 120, 90, 255)
    ink = (40, 28, 24, 255)
    dark = tuple(c // 2 for c in robe[:3]) + (255,)
    light = tuple(min(255, c + 40) for c in robe[:3]) + (255,)
    # The robe: shoulders widening to the picture's foot, a lighter front
    # panel, and two sleeves ending in hands held in front.
    draw.polygon(at((70, 190), (150, 190), (190, 240), (206, 398), (14, 398), (30, 240)), fill=robe,
                 outline=dark, width=2 * k)
    draw.polygon(at((96, 196), (124, 196), (136, 398), (84, 398)), fill=light)
    for side in (-1, 1):
        sx = 110 + side * 70
        draw.polygon(at((sx, 210), (sx + side * 18, 250), (110 + side * 26, 318), (110 + side * 6, 300)),
                     fill=robe, outline=dark, width=2 * k)
    draw.ellipse(box(86, 292, 134, 330), fill=skin, outline=skin_dark, width=2 * k)
    # The neck and the head.
    draw.rectangle(box(98, 168, 122, 198), fill=skin)
    draw.ellipse(box(62, 72, 158, 182), fill=skin, outline=skin_dark, width=2 * k)
    draw.ellipse(box(54, 118, 68, 142), fill=skin, outline=skin_dark, width=2 * k)
    draw.ellipse(box(152, 118, 166, 142), fill=skin, outline=skin_dark, width=2 * k)
    if hat:
        # A white beard over the chin, and a tall hat with a star.
        beard = (236, 236, 230, 255)
        draw.polygon(at((68, 140), (152, 140), (140, 196), (110, 236), (80, 196)), fill=beard,
                     outline=(170, 170, 160, 255), width=2 * k)
        draw.ellipse(box(90, 146, 130, 160), fill=skin)
        draw.polygon(at((110, 2), (160, 86), (60, 86)), fill=hat, outline=tuple(c // 2 for c in hat[:3]) + (255,),
                     width=2 * k)
        draw.ellipse(box(40, 74, 180, 98), fill=hat, outline=tuple(c // 2 for c in hat[:3]) + (255,), width=2 * k)
        star = [(110 + r * math.sin(a * math.pi / 5), 44 - r * math.cos(a * math.pi / 5))
                for a, r in zip(range(10), [10, 4] * 5)]
        draw.polygon(at(*star), fill=(255, 236, 120, 255))
    else:
        # Hair falling to the shoulders, with a fringe.
        draw.chord(box(54, 62, 166, 150), 180, 360, fill=hair)
        draw.rectangle(box(54, 104, 70, 196), fill=hair)
        draw.rectangle(box(150, 104, 166, 196), fill=hair)
        draw.polygon(at((62, 104), (158, 104), (150, 92), (70, 92)), fill=hair)
    # Eyes, brows, nose and a smile; round glasses for the one with the hat.
    for ex in (92, 128):
        draw.ellipse(box(ex - 6, 116, ex + 6, 130), fill=(255, 255, 255, 255))
        draw.ellipse(box(ex - 3, 119, ex + 3, 127), fill=ink)
        draw.line(at((ex - 9, 108), (ex + 9, 106)), fill=ink if not hat else (200, 200, 195, 255), width=3 * k)
        if hat:
            draw.ellipse(box(ex - 13, 110, ex + 13, 136), outline=(60, 50, 40, 255), width=2 * k)
    if hat:
        draw.line(at((105, 122), (115, 122)), fill=(60, 50, 40, 255), width=2 * k)
    draw.line(at((110, 128), (106, 144), (113, 145)), fill=skin_dark, width=2 * k)
    draw.arc(box(94, 140, 126, 164), 20, 160, fill=(150, 50, 50, 255), width=3 * k)
    return shadowed(image.resize((w, h), Image.LANCZOS))


# The title movie's card, in the resource group the movie loads and frees.
INTRO_GROUP = 1


def draw_intro(title):
    """The game's title on a dark blue card with a soft glow behind it."""
    card = vertical_gradient((1024, 768), (14, 18, 40, 255), (4, 6, 14, 255))
    glow = Image.new("RGBA", (1024, 768), (0, 0, 0, 0))
    ImageDraw.Draw(glow).ellipse([212, 204, 812, 564], fill=(90, 110, 190, 120))
    card.alpha_composite(glow.filter(ImageFilter.GaussianBlur(60)))
    card.alpha_composite(title, ((1024 - title.width) // 2, (768 - title.height) // 2))
    save(card.convert("RGB"), "Screens/Intro.jpg", "IntroCard", group=INTRO_GROUP)


def draw_mist():
    """Soft white wisps in a band that repeats sideways without a seam: drawn
    on three copies side by side and blurred, the middle copy kept."""
    width, height = 1024, 160
    band = Image.new("RGBA", (3 * width, height), (255, 255, 255, 0))
    draw = ImageDraw.Draw(band)
    wisps = [(60, 70, 260, 40), (330, 95, 200, 34), (520, 60, 300, 46), (830, 100, 240, 36),
             (150, 120, 180, 26), (700, 125, 220, 28)]
    for copy in range(3):
        for x, y, w, h in wisps:
            left = copy * width + x - w // 2
            draw.ellipse([left, y - h // 2, left + w, y + h // 2], fill=(235, 240, 255, 120))
    band = band.filter(ImageFilter.GaussianBlur(18)).crop((width, 0, 2 * width, height))
    save(band, "Screens/MenuMist.png")


def draw_comics():
    save(draw_character((110, 60, 160, 255), None, (70, 40, 120, 255)), "Comics/Ziravoz.png")
    save(draw_character((60, 140, 90, 255), (120, 70, 30, 255), None), "Comics/Mira.png")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sources")
    args = parser.parse_args()
    draw_backgrounds()
    draw_objects()
    draw_gui()
    draw_rope()
    draw_logos()
    draw_mist()
    draw_comics()
    with open(os.path.join(DATA, "Resource", "pictures.res"), "w") as out:
        out.write("; The pictures under data/Texture/: a texture and its sprites each.\n")
        out.write("".join(block + "\n" for block in resources))
    if args.sources:
        with open(args.sources, "a") as out:
            out.write("".join(line + "\n" for line in sources))


if __name__ == "__main__":
    main()
