// The geometry of full screen: the picture's place in the output and the
// mapping of points between picture and output pixels.
#include "platform/picture_fit.h"

#include <algorithm>

namespace platform {
namespace {

// Division rounding toward minus infinity.
long long FloorDiv(long long a, long long b) {
  long long q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

PictureArea FitPicture(int pictureWidth, int pictureHeight, int outputWidth, int outputHeight) {
  PictureArea v;
  if (pictureWidth <= 0 || pictureHeight <= 0 || outputWidth <= 0 || outputHeight <= 0) {
    v.w = std::max(pictureWidth, 0);
    v.h = std::max(pictureHeight, 0);
    return v;
  }
  const long long pw = pictureWidth, ph = pictureHeight, ow = outputWidth, oh = outputHeight;
  if (ow * ph <= oh * pw) {  // width limits: bars above and below
    v.w = outputWidth;
    v.h = static_cast<int>((2 * ph * ow + pw) / (2 * pw));
  } else {  // height limits: bars left and right
    v.h = outputHeight;
    v.w = static_cast<int>((2 * pw * oh + ph) / (2 * ph));
  }
  v.x = (outputWidth - v.w) / 2;
  v.y = (outputHeight - v.h) / 2;
  return v;
}

void OutputToPicture(const PictureArea& v, int pictureWidth, int pictureHeight, int ox, int oy,
                     int& px, int& py) {
  if (v.w <= 0 || v.h <= 0) {
    px = ox, py = oy;
    return;
  }
  px = static_cast<int>(FloorDiv(static_cast<long long>(ox - v.x) * pictureWidth, v.w));
  py = static_cast<int>(FloorDiv(static_cast<long long>(oy - v.y) * pictureHeight, v.h));
}

void PictureToOutput(const PictureArea& v, int pictureWidth, int pictureHeight, int px, int py,
                     int& ox, int& oy) {
  if (pictureWidth <= 0 || pictureHeight <= 0) {
    ox = px, oy = py;
    return;
  }
  // The output pixels that map back to picture pixel p are first to last
  // (first = ceil(p * out / pic)); take the middle one.
  auto middle = [](long long p, long long out, long long pic) {
    const long long first = -FloorDiv(-p * out, pic);
    const long long last = -FloorDiv(-(p + 1) * out, pic) - 1;
    return static_cast<int>(last >= first ? (first + last) / 2 : first);
  };
  ox = v.x + middle(px, v.w, pictureWidth);
  oy = v.y + middle(py, v.h, pictureHeight);
}

}  // namespace platform
