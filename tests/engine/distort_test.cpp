// The distortion mesh: its grid of nodes, their setters, and the quads it
// draws for its cells (read back through CellQuad, which Render draws).
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "engine/kite_distort.h"
#include "engine_fixture.h"

namespace {

using enginetest::EngineTest;

// Compared exactly, because every expected value in these tests is exact in float.
struct Point {
  float x, y;
  bool operator==(const Point& other) const { return x == other.x && y == other.y; }
};

// GoogleTest finds this overload by argument-dependent lookup and prints Points this way in
// failure messages.
void PrintTo(const Point& p, std::ostream* out) { *out << "(" << p.x << ", " << p.y << ")"; }

// Corners in the quad's vertex order: top left, top right, bottom right, bottom left, as the
// expected vectors show.
std::vector<Point> Positions(const kiteQuad& quad) {
  std::vector<Point> corners;
  for (const kiteVertex& v : quad.v) corners.push_back({v.x, v.y});
  return corners;
}

std::vector<Point> TexCoords(const kiteQuad& quad) {
  std::vector<Point> corners;
  for (const kiteVertex& v : quad.v) corners.push_back({v.tx, v.ty});
  return corners;
}

// Reads node (column, row)'s displacement, measured against the given reference.
Point Displacement(const kiteDistortionMesh& mesh, int column, int row, int reference) {
  Point p;
  mesh.GetDisplacement(column, row, &p.x, &p.y, reference);
  return p;
}

// The meshes hold engine references: the fixture checks that they are all
// given back when the test ends.
using DistortionMeshTest = EngineTest;

// With no texture rectangle the cell size is 0, so even cell (1, 0) collapses onto the origin.
TEST_F(DistortionMeshTest, NewMeshHasDefaultNodesAndNoCells) {
  kiteDistortionMesh mesh(3, 2);
  EXPECT_EQ(mesh.GetColumns(), 3);
  EXPECT_EQ(mesh.GetRows(), 2);
  EXPECT_EQ(mesh.GetTexture(), 0u);
  EXPECT_EQ(mesh.GetBlendMode(), BLEND_ALPHABLEND | BLEND_ZWRITE);
  EXPECT_EQ(mesh.GetColor(2, 1), 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(mesh.GetZ(2, 1), 0.5f);
  // Cell size 0: every node sits at the origin.
  EXPECT_EQ(Positions(mesh.CellQuad(1, 0, 0, 0)), std::vector<Point>(4, Point{0, 0}));
}

// The rectangle (16, 8, 64, 32) becomes one 64 x 32 cell drawn at (100, 50). Without a texture,
// texture coordinates are divided by the rectangle's own size: 16 / 64 = 0.25, 8 / 32 = 0.25, and
// (16 + 64) / 64 = 1.25.
TEST_F(DistortionMeshTest, TwoByTwoMeshDrawsOneQuadOverTheRectangle) {
  kiteDistortionMesh mesh(2, 2);
  mesh.SetTextureRect(16, 8, 64, 32);
  // Without a texture, coordinates are measured in the rectangle's own size.
  const kiteQuad quad = mesh.CellQuad(0, 0, 100, 50);
  EXPECT_EQ(Positions(quad), (std::vector<Point>{{100, 50}, {164, 50}, {164, 82}, {100, 82}}));
  EXPECT_EQ(TexCoords(quad),
            (std::vector<Point>{{0.25f, 0.25f}, {1.25f, 0.25f}, {1.25f, 1.25f}, {0.25f, 1.25f}}));
  EXPECT_EQ(quad.blend, BLEND_ALPHABLEND | BLEND_ZWRITE);

  // Moving one node bends the quad at that corner only.
  mesh.SetDisplacement(1, 1, 10, -5, KITEDISP_NODE);
  EXPECT_EQ(Positions(mesh.CellQuad(0, 0, 100, 50)),
            (std::vector<Point>{{100, 50}, {164, 50}, {174, 77}, {100, 82}}));
}

// A 40 x 20 rectangle over 3 x 3 nodes gives cells of 40 / 2 by 20 / 2 = 20 x 10, so cell (1, 1)
// spans (20, 10) to (40, 20).
TEST_F(DistortionMeshTest, CellsTakeTheirCornersColoursAndDepthsFromTheirNodes) {
  kiteDistortionMesh mesh(3, 3);
  mesh.SetTextureRect(0, 0, 40, 20);
  mesh.SetColor(1, 1, 0x80FF0000);
  mesh.SetZ(2, 2, 0.25f);
  mesh.SetTexture(42);
  mesh.SetBlendMode(BLEND_COLORADD);

  const kiteQuad cell = mesh.CellQuad(1, 1, 0, 0);
  EXPECT_EQ(Positions(cell), (std::vector<Point>{{20, 10}, {40, 10}, {40, 20}, {20, 20}}));
  EXPECT_EQ(cell.v[0].col, 0x80FF0000u);  // node (1, 1) is this cell's top left
  EXPECT_EQ(cell.v[1].col, 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(cell.v[2].z, 0.25f);  // node (2, 2) its bottom right
  EXPECT_FLOAT_EQ(cell.v[3].z, 0.5f);
  EXPECT_EQ(cell.tex, 42u);
  EXPECT_EQ(cell.blend, BLEND_COLORADD);
  // The same node is the bottom-right corner of the cell before it.
  EXPECT_EQ(mesh.CellQuad(0, 0, 0, 0).v[2].col, 0x80FF0000u);
}

// Node (2, 1) rests at (40, 10). NODE offsets from that rest position, TOPLEFT is absolute from
// the mesh origin, and CENTER offsets from (20, 10): (-1, 2) lands at (19, 12).
TEST_F(DistortionMeshTest, DisplacementIsMeasuredFromItsReference) {
  kiteDistortionMesh mesh(3, 3);
  mesh.SetTextureRect(0, 0, 40, 20);  // cells of 20 x 10, centre (20, 10)
  struct Case {
    int reference;
    Point set;
    Point position;  // where node (2, 1) ends up
  };
  const Case cases[] = {
      {KITEDISP_NODE, {0, 0}, {40, 10}},
      {KITEDISP_NODE, {3, -4}, {43, 6}},
      {KITEDISP_TOPLEFT, {0, 0}, {0, 0}},
      {KITEDISP_TOPLEFT, {5, 6}, {5, 6}},
      {KITEDISP_CENTER, {0, 0}, {20, 10}},
      {KITEDISP_CENTER, {-1, 2}, {19, 12}},
  };
  for (const Case& c : cases) {
    mesh.SetDisplacement(2, 1, c.set.x, c.set.y, c.reference);
    // Cell (1, 0)'s bottom-right corner is node (2, 1).
    EXPECT_EQ(mesh.CellQuad(1, 0, 0, 0).v[2].x, c.position.x) << "reference " << c.reference;
    EXPECT_EQ(mesh.CellQuad(1, 0, 0, 0).v[2].y, c.position.y) << "reference " << c.reference;
    // Reading back in the reference used to set gives the values set. Reading in TOPLEFT gives the
    // node's position.
    EXPECT_EQ(Displacement(mesh, 2, 1, c.reference), c.set);
    EXPECT_EQ(Displacement(mesh, 2, 1, KITEDISP_TOPLEFT), c.position);
  }
}

// Indices -1 and 2 are outside a 2 x 2 grid. SetZ receives the index as its row, so both axes are
// covered. Getters return zero for those nodes.
TEST_F(DistortionMeshTest, NodesOutsideTheGridAreIgnored) {
  kiteDistortionMesh mesh(2, 2);
  mesh.SetTextureRect(0, 0, 10, 10);
  const kiteQuad before = mesh.CellQuad(0, 0, 0, 0);
  for (int column : {-1, 2}) {
    mesh.SetColor(column, 0, 0xFF00FF00);
    mesh.SetZ(0, column, 0.9f);
    mesh.SetDisplacement(column, column, 3, 3, KITEDISP_NODE);
    EXPECT_EQ(mesh.GetColor(column, 0), 0u);
    EXPECT_EQ(mesh.GetZ(0, column), 0.0f);
    EXPECT_EQ(Displacement(mesh, column, 1, KITEDISP_TOPLEFT), (Point{0, 0}));
  }
  const kiteQuad after = mesh.CellQuad(0, 0, 0, 0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(after.v[i].col, before.v[i].col);
    EXPECT_EQ(after.v[i].z, before.v[i].z);
    EXPECT_EQ(after.v[i].x, before.v[i].x);
  }
  // There is no cell at the last node.
  EXPECT_EQ(Positions(mesh.CellQuad(1, 1, 5, 5)), std::vector<Point>(4, Point{0, 0}));
}

// Clear resets displacements as well as colours and depths. In a 2 x 3 grid over 8 x 8, cells are
// 8 x 4, so cell (0, 1) spans y 4 to 8 even though node (1, 2) had been moved.
TEST_F(DistortionMeshTest, ClearPutsEveryNodeBackWithOneColourAndDepth) {
  kiteDistortionMesh mesh(2, 3);
  mesh.SetTextureRect(0, 0, 8, 8);
  mesh.SetDisplacement(1, 2, 100, 100, KITEDISP_TOPLEFT);
  mesh.SetColor(0, 1, 0xFF0000FF);
  mesh.Clear(0x11223344, 0.75f);
  const kiteQuad cell = mesh.CellQuad(0, 1, 0, 0);
  EXPECT_EQ(Positions(cell), (std::vector<Point>{{0, 4}, {8, 4}, {8, 8}, {0, 8}}));
  for (const kiteVertex& v : cell.v) {
    EXPECT_EQ(v.col, 0x11223344u);
    EXPECT_FLOAT_EQ(v.z, 0.75f);
  }
}

// Assigning a 2 x 2 mesh to a 4 x 4 one takes the source's size, not just its node values.
TEST_F(DistortionMeshTest, CopyHasNodesOfItsOwn) {
  kiteDistortionMesh mesh(2, 2);
  mesh.SetTextureRect(0, 0, 10, 10);
  mesh.SetColor(0, 0, 0xFF000000);
  kiteDistortionMesh copy(mesh);
  copy.SetColor(0, 0, 0xFFFFFF00);
  kiteDistortionMesh assigned(4, 4);
  assigned = mesh;
  EXPECT_EQ(mesh.GetColor(0, 0), 0xFF000000u);
  EXPECT_EQ(copy.GetColor(0, 0), 0xFFFFFF00u);
  EXPECT_EQ(assigned.GetColumns(), 2);
  EXPECT_EQ(Positions(assigned.CellQuad(0, 0, 0, 0)), Positions(mesh.CellQuad(0, 0, 0, 0)));
}

// Sizes -3, 0 and 1 leave no cell. dx and dy start at 1, so the check fails unless GetDisplacement
// writes 0 to them.
TEST_F(DistortionMeshTest, MeshesTooSmallForACellDrawNothingAndStayFinite) {
  for (int size : {-3, 0, 1}) {
    kiteDistortionMesh mesh(size, size);
    mesh.SetTextureRect(0, 0, 32, 32);
    mesh.Render(0, 0);
    float dx = 1, dy = 1;
    mesh.GetDisplacement(0, 0, &dx, &dy, KITEDISP_CENTER);
    EXPECT_EQ(dx, 0) << size;
    EXPECT_EQ(dy, 0) << size;
  }
}

// A damaged script may ask for any grid: beyond the documented limit the
// mesh is empty (as for negative sizes) instead of holding billions of
// nodes, and the log says why.
TEST_F(DistortionMeshTest, GridsBeyondTheLimitGiveAnEmptyMesh) {
  // The log file is needed to read back why meshes were refused.
  engine->System_SetStateString(LogFile, "app.log");
  // The expected log lines say larger than 256 x 256 for a side of 257, so a side of max is kept
  // and max + 1 is refused.
  const int max = kiteDistortionMesh::kMaxNodesAcross;
  const struct {
    int columns, rows;
    bool kept;
  } cases[] = {{max, 2, true}, {2, max, true}, {max + 1, 2, false}, {100000, 100000, false},
               {INT_MAX, INT_MAX, false}, {2, INT_MAX, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows);
    kiteDistortionMesh mesh(c.columns, c.rows);
    // SetTextureRect on an emptied mesh must be harmless too.
    mesh.SetTextureRect(0, 0, 64, 64);
    EXPECT_EQ(mesh.GetColumns(), c.kept ? c.columns : 0);
    EXPECT_EQ(mesh.GetRows(), c.kept ? c.rows : 0);
  }
  // One line per refused mesh in case order; kept meshes write nothing.
  std::ifstream log(tempDir + "/app.log");
  std::string line, lines;
  while (std::getline(log, line)) lines += line + "\n";
  EXPECT_EQ(lines,
            "Distortion mesh of 257 x 2 nodes is larger than 256 x 256.\n"
            "Distortion mesh of 100000 x 100000 nodes is larger than 256 x 256.\n"
            "Distortion mesh of 2147483647 x 2147483647 nodes is larger than 256 x 256.\n"
            "Distortion mesh of 2 x 2147483647 nodes is larger than 256 x 256.\n");
}

// Cells of a 128 x 64 rectangle over 3 x 2 nodes are 64 x 64. Cell (1, 0) spans x 128 to 192 and y
// 0 to 64 of the 256 x 128 image: 0.5 to 0.75 and 0 to 0.5.
TEST_F(DistortionMeshTest, TextureCoordinatesAreMeasuredInTheTexture) {
  Initiate();
  kiteTexture strip = engine->Texture_Load(QB_ENGINE_TEST_DATA "/strip256.png");
  if (!strip) GTEST_SKIP() << "textures do not load without a render device";
  kiteDistortionMesh mesh(3, 2);
  mesh.SetTexture(strip);
  mesh.SetTextureRect(64, 0, 128, 64);  // the image is 256 x 128
  EXPECT_EQ(TexCoords(mesh.CellQuad(1, 0, 0, 0)),
            (std::vector<Point>{{0.5f, 0}, {0.75f, 0}, {0.75f, 0.5f}, {0.5f, 0.5f}}));
  engine->Texture_Free(strip);
}

// Two 16 x 16 cells drawn at offset 8 span (8, 8) to (40, 24). Node (2, 1) is set absolutely to
// (32, 32), which lands at (40, 40) on screen, so (38, 30) lies inside the stretched right cell
// and (10, 30) does not.
TEST_F(DistortionMeshTest, RenderDrawsEveryCellWhereItsNodesAre) {
  Initiate();
  constexpr int kSize = 64;
  kiteTarget target = engine->Target_Create(kSize, kSize, false);
  if (!target) GTEST_SKIP() << "nothing is drawn without a render device";
  // Two cells side by side over (8, 8)-(40, 24); the right one is stretched
  // down to y 40 at its bottom-right corner.
  kiteDistortionMesh mesh(3, 2);
  mesh.SetTextureRect(0, 0, 32, 16);
  mesh.Clear(0xFFFF0000);
  mesh.SetDisplacement(2, 1, 32, 32, KITEDISP_TOPLEFT);
  ASSERT_TRUE(engine->Gfx_BeginScene(target));
  engine->Gfx_Clear(0xFF000000);
  mesh.Render(8, 8);
  engine->Gfx_EndScene();

  kiteTexture pixels = engine->Target_GetTexture(target);
  const int pitch = engine->Texture_GetWidth(pixels);
  const std::uint32_t* texels = engine->Texture_Lock(pixels);
  ASSERT_NE(texels, nullptr);
  // Alpha is masked off so only colour is compared. Rows are indexed by the texture's own width.
  auto at = [&](int x, int y) { return texels[y * pitch + x] & 0x00FFFFFF; };
  EXPECT_EQ(at(10, 10), 0xFF0000u) << "left cell";
  EXPECT_EQ(at(30, 10), 0xFF0000u) << "right cell";
  EXPECT_EQ(at(38, 30), 0xFF0000u) << "the stretched corner";
  EXPECT_EQ(at(10, 30), 0u) << "below the left cell";
  EXPECT_EQ(at(4, 4), 0u) << "outside the mesh";
  // Unlocked before the target that owns the texture is freed.
  engine->Texture_Unlock(pixels);
  engine->Target_Free(target);
}

}  // namespace
