// Where the picture sits in an output of another size, and how points map
// between the two: the geometry of full screen, where the game's fixed-size
// picture is shown as large as the display allows.
#pragma once

namespace platform {

// Where the picture sits in an output of the given size: as large as fits,
// aspect kept, centred (letterbox or pillarbox bars around it).
struct PictureArea {
  int x = 0, y = 0, w = 0, h = 0;
};
inline bool operator==(const PictureArea& a, const PictureArea& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
PictureArea FitPicture(int pictureWidth, int pictureHeight, int outputWidth, int outputHeight);
// Output (window) pixel to picture pixel; positions in the bars map outside
// the picture.
void OutputToPicture(const PictureArea& v, int pictureWidth, int pictureHeight, int ox, int oy,
                     int& px, int& py);
// Picture pixel to the output pixel at its centre.
void PictureToOutput(const PictureArea& v, int pictureWidth, int pictureHeight, int px, int py,
                     int& ox, int& oy);

}  // namespace platform
