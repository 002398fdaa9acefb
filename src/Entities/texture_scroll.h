// The wrapping texture scroll of the script classes: the sprite's texture
// rectangle moves by (dx, dy), folded back into the image where it runs
// past its right or bottom edge, and always spans the whole image.
#pragma once

class kiteSprite;

// Nothing happens without a texture. A left or top past the image's edge
// is taken modulo the image size (negative ones stay as they are); one that
// is not a finite number leaves that coordinate as it was.
void ChangeTextureRect(kiteSprite& sprite, float dx, float dy);
