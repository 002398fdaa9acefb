// Axis-aligned rectangle ("Rect" in scripts). Its point test excludes the
// right and bottom edges.
#pragma once

class kiteRect {
 public:
  float x1, y1, x2, y2;

  kiteRect(float x1_, float y1_, float x2_, float y2_)
      : x1(x1_), y1(y1_), x2(x2_), y2(y2_), clean_(false) {}
  kiteRect() : x1(0), y1(0), x2(0), y2(0), clean_(true) {}

  void Clear() { clean_ = true; }
  bool IsClean() const { return clean_; }
  void Set(float x1_, float y1_, float x2_, float y2_) {
    x1 = x1_;
    y1 = y1_;
    x2 = x2_;
    y2 = y2_;
    clean_ = false;
  }
  void SetRadius(float x, float y, float r) { Set(x - r, y - r, x + r, y + r); }
  void Encapsulate(float x, float y);
  bool TestPoint(float x, float y) const;
  bool Intersect(const kiteRect* rect) const;

 private:
  bool clean_;
};

// The controls' rectangles: the same four floats read as x, y, width and
// height, with every edge inside.
bool RectContainsPoint(const kiteRect& rect, float px, float py);
