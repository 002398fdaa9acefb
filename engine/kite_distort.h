// A texture rectangle drawn as a grid of quads whose nodes can be moved,
// coloured and given a depth one by one: water, wobble and similar effects.
//
// Nodes are addressed by (column, row); (0, 0) is the top-left corner. A
// mesh needs at least two columns and two rows to draw anything.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/kite.h"
#include "engine/kite_engine_ref.h"

// What a displacement is measured from.
constexpr int KITEDISP_NODE = 0;     // the node's own place in the grid
constexpr int KITEDISP_TOPLEFT = 1;  // the top-left corner of the mesh
constexpr int KITEDISP_CENTER = 2;   // the centre of the mesh

class kiteDistortionMesh {
 public:
  // The most nodes a mesh may have across or down: far more than any effect
  // needs, and few enough that the grid's memory and drawing time stay
  // modest (65025 cells at most).
  static constexpr int kMaxNodesAcross = 256;

  // Nodes at (0, 0) with white colour and depth 0.5; no texture and cell
  // size 0 until a texture rectangle is set. Negative sizes give an empty
  // mesh; so do sizes beyond kMaxNodesAcross, with a line in the log.
  kiteDistortionMesh(int columns, int rows);

  void Render(float x, float y);
  // Every node back to its grid place, with this colour and depth.
  void Clear(std::uint32_t color = 0xFFFFFFFF, float z = 0.5f);

  void SetTexture(kiteTexture texture) { quad_.tex = texture; }
  // Lays the grid over the rectangle (x, y, w, h) of the texture (of a w x h
  // area without a texture): node positions and texture coordinates.
  void SetTextureRect(float x, float y, float w, float h);
  void SetBlendMode(int blend) { quad_.blend = blend; }
  // Nodes outside the grid are ignored by the setters; getters give 0.
  void SetZ(int column, int row, float z);
  void SetColor(int column, int row, std::uint32_t color);
  void SetDisplacement(int column, int row, float dx, float dy, int reference);

  kiteTexture GetTexture() const { return quad_.tex; }
  void GetTextureRect(float* x, float* y, float* w, float* h) const {
    *x = texX_;
    *y = texY_;
    *w = texWidth_;
    *h = texHeight_;
  }
  int GetBlendMode() const { return quad_.blend; }
  float GetZ(int column, int row) const;
  std::uint32_t GetColor(int column, int row) const;
  void GetDisplacement(int column, int row, float* dx, float* dy, int reference) const;
  int GetColumns() const { return columns_; }
  int GetRows() const { return rows_; }

  // The quad that Render draws for the cell whose top-left node is
  // (column, row), with the mesh placed at (x, y). A cell outside the grid
  // gives a quad with the mesh's texture and blend word and zero vertices.
  kiteQuad CellQuad(int column, int row, float x, float y) const;

 private:
  bool Contains(int column, int row) const {
    return column >= 0 && column < columns_ && row >= 0 && row < rows_;
  }
  const kiteVertex& Node(int column, int row) const { return nodes_[row * columns_ + column]; }
  kiteVertex& Node(int column, int row) { return nodes_[row * columns_ + column]; }
  // Where a displacement of the given reference is measured from.
  void ReferencePoint(int column, int row, int reference, float* x, float* y) const;

  KiteEngineRef kite_;
  std::vector<kiteVertex> nodes_;  // row by row
  int rows_, columns_;
  float cellWidth_ = 0, cellHeight_ = 0;
  float texX_ = 0, texY_ = 0, texWidth_ = 0, texHeight_ = 0;
  kiteQuad quad_;  // texture and blend word of every cell
};
