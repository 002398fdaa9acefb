/*
 * Keeps a row-by-row grid of vertices over a texture rectangle and draws each cell between four
 * neighbouring nodes as one quad. The constructor sizes the grid. SetTextureRect lays the nodes
 * out evenly and gives them texture coordinates, and the setters then move, colour or give depth
 * to single nodes. The cell size set by SetTextureRect is shared by Clear, ReferencePoint and the
 * displacement calls; before it, every cell is 0 wide and 0 high. Render builds each cell's quad
 * through CellQuad into quad_, which also holds the texture and blend mode.
 */
#include "engine/kite_distort.h"

namespace {

constexpr std::uint32_t kDefaultColor = 0xFFFFFFFF;
constexpr float kDefaultZ = 0.5f;
// Alpha blending with depth writes: a mesh is usually drawn into a scene
// sorted by depth.
constexpr int kMeshBlend = BLEND_ALPHABLEND | BLEND_ZWRITE;

// A texture coordinate; an extent of 0 (an empty rectangle without a
// texture) maps everything to 0 instead of dividing by zero.
float TexCoord(float offset, float extent) { return extent > 0 ? offset / extent : 0.0f; }

// The distance between grid lines; a mesh with fewer than two nodes across
// has no cells, so its size is 0.
float CellSize(float extent, int nodes) { return nodes > 1 ? extent / static_cast<float>(nodes - 1) : 0.0f; }

}  // namespace

kiteDistortionMesh::kiteDistortionMesh(int columns, int rows)
    : rows_(rows > 0 ? rows : 0), columns_(columns > 0 ? columns : 0) {
  // Sizes were already clamped to 0 or more, but the log shows them as asked. An oversized mesh
  // becomes 0 x 0, so every later call finds no node.
  if (rows_ > kMaxNodesAcross || columns_ > kMaxNodesAcross) {
    if (kite_.get()) {
      kite_->System_Log("Distortion mesh of %d x %d nodes is larger than %d x %d.", columns, rows,
                        kMaxNodesAcross, kMaxNodesAcross);
    }
    rows_ = columns_ = 0;
  }
  kiteVertex node{};
  node.z = kDefaultZ;
  node.col = kDefaultColor;
  // Multiplied in size_t so the count cannot overflow int; at most 256 x 256 nodes get here.
  nodes_.assign(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_), node);
  quad_.blend = kMeshBlend;
}

void kiteDistortionMesh::SetTextureRect(float x, float y, float w, float h) {
  texX_ = x;
  texY_ = y;
  texWidth_ = w;
  texHeight_ = h;
  // Without a texture, the rectangle's own size is the divisor. With a texture 200 wide, x 20, w
  // 100 and 3 columns, cells are 50 wide, and the nodes get tx 0.1, 0.35 and 0.6.
  float imageWidth = w, imageHeight = h;
  if (quad_.tex && kite_.get()) {
    imageWidth = static_cast<float>(kite_->Texture_GetWidth(quad_.tex));
    imageHeight = static_cast<float>(kite_->Texture_GetHeight(quad_.tex));
  }
  cellWidth_ = CellSize(w, columns_);
  cellHeight_ = CellSize(h, rows_);
  for (int row = 0; row < rows_; ++row) {
    for (int column = 0; column < columns_; ++column) {
      kiteVertex& node = Node(column, row);
      node.x = static_cast<float>(column) * cellWidth_;
      node.y = static_cast<float>(row) * cellHeight_;
      node.tx = TexCoord(x + node.x, imageWidth);
      node.ty = TexCoord(y + node.y, imageHeight);
    }
  }
}

// Uses the cell size of the last SetTextureRect; texture coordinates stay as they are.
void kiteDistortionMesh::Clear(std::uint32_t color, float z) {
  for (int row = 0; row < rows_; ++row) {
    for (int column = 0; column < columns_; ++column) {
      kiteVertex& node = Node(column, row);
      node.x = static_cast<float>(column) * cellWidth_;
      node.y = static_cast<float>(row) * cellHeight_;
      node.col = color;
      node.z = z;
    }
  }
}

void kiteDistortionMesh::SetZ(int column, int row, float z) {
  if (Contains(column, row)) Node(column, row).z = z;
}

void kiteDistortionMesh::SetColor(int column, int row, std::uint32_t color) {
  if (Contains(column, row)) Node(column, row).col = color;
}

float kiteDistortionMesh::GetZ(int column, int row) const {
  return Contains(column, row) ? Node(column, row).z : 0.0f;
}

std::uint32_t kiteDistortionMesh::GetColor(int column, int row) const {
  return Contains(column, row) ? Node(column, row).col : 0;
}

void kiteDistortionMesh::ReferencePoint(int column, int row, int reference, float* x,
                                        float* y) const {
  *x = 0;
  *y = 0;
  // KITEDISP_TOPLEFT, and any other value, measures from (0, 0). With 3 columns 50 wide, the
  // centre is at x 50.
  if (reference == KITEDISP_NODE) {
    *x = static_cast<float>(column) * cellWidth_;
    *y = static_cast<float>(row) * cellHeight_;
  } else if (reference == KITEDISP_CENTER) {
    *x = static_cast<float>(columns_ - 1) * cellWidth_ / 2;
    *y = static_cast<float>(rows_ - 1) * cellHeight_ / 2;
  }
}

void kiteDistortionMesh::SetDisplacement(int column, int row, float dx, float dy, int reference) {
  if (!Contains(column, row)) return;
  float originX, originY;
  ReferencePoint(column, row, reference, &originX, &originY);
  // The node keeps an absolute position inside the mesh, so GetDisplacement with the same
  // reference gives dx and dy back.
  Node(column, row).x = dx + originX;
  Node(column, row).y = dy + originY;
}

void kiteDistortionMesh::GetDisplacement(int column, int row, float* dx, float* dy,
                                         int reference) const {
  if (!Contains(column, row)) {
    *dx = 0;
    *dy = 0;
    return;
  }
  float originX, originY;
  ReferencePoint(column, row, reference, &originX, &originY);
  *dx = Node(column, row).x - originX;
  *dy = Node(column, row).y - originY;
}

kiteQuad kiteDistortionMesh::CellQuad(int column, int row, float x, float y) const {
  kiteQuad quad;
  quad.tex = quad_.tex;
  quad.blend = quad_.blend;
  // A cell needs its bottom-right node too, so the last row and column start no cell.
  if (!Contains(column, row) || !Contains(column + 1, row + 1)) return quad;
  // Clockwise from the top left, as every quad is drawn.
  const kiteVertex* corners[4] = {&Node(column, row), &Node(column + 1, row),
                                  &Node(column + 1, row + 1), &Node(column, row + 1)};
  for (int i = 0; i < 4; ++i) {
    kiteVertex& v = quad.v[i];
    v = *corners[i];
    v.x += x;
    v.y += y;
  }
  return quad;
}

void kiteDistortionMesh::Render(float x, float y) {
  if (!kite_.get()) return;
  // quad_ is overwritten with each cell, and CellQuad copies its texture and blend back in, so
  // they survive. A mesh under 2 x 2 draws nothing.
  for (int row = 0; row + 1 < rows_; ++row) {
    for (int column = 0; column + 1 < columns_; ++column) {
      quad_ = CellQuad(column, row, x, y);
      kite_->Gfx_RenderQuad(&quad_);
    }
  }
}
