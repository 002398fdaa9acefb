// The XML stream parser (text gathering, files read in chunks, failures in
// both logs, handlers that throw) and the open uniform B-spline.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/kite.h"
#include "framework/bspline.h"
#include "framework/log.h"
#include "framework/xml_parser.h"
#include "temp_folder.h"

namespace {

using namespace ROZOFramework;
using frameworktest::ReadFile;
using frameworktest::TempFolder;
using frameworktest::WriteFile;

// Records each element's gathered text and depth at its end; throws in the
// start handler of the element named throwAt.
class RecordingReader : public XMLParser {
 public:
  struct Ended {
    std::string name, text;
    int depth;
  };
  std::vector<Ended> ended;
  std::vector<std::string> started;
  std::string throwAt;

  // The text handler on its own, as expat would call it.
  void Feed(const std::string& chunk) { OnCharData(chunk.data(), static_cast<int>(chunk.size())); }
  const std::string& Text() const { return GetText(); }

 protected:
  void OnStartElement(const char* name, const char** attributes) override {
    if (name == throwAt) throw std::runtime_error("reader failed");
    started.push_back(name);
    XMLParser::OnStartElement(name, attributes);
  }
  void OnEndElement(const char* name) override {
    ended.push_back({name, GetText(), GetDepth()});
    XMLParser::OnEndElement(name);
  }
};

// Points both logs into a temp folder for the test: the engine's text log
// "app.log" and the process's "Log.html".
class XmlStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kite = kiteCreate(KITE_VERSION);
    ASSERT_NE(kite, nullptr);
    kite->System_SetStateString(LogFile, (folder / "app.log").c_str());
    CLog* log = CLog::GetInstance();
    log->SetPath(folder / "Log.html");
    log->SetFactsSource([] { return SystemFacts(); });
    ASSERT_TRUE(log->WriteHeader());
  }
  void TearDown() override {
    CLog::GetInstance()->SetPath("");
    if (kite) {
      kite->System_SetStateString(LogFile, nullptr);
      kite->Release();
    }
  }

  std::string TextLog() const { return ReadFile(folder / "app.log"); }
  std::string HtmlLog() const { return ReadFile(folder / "Log.html"); }

  std::string WriteXml(const std::string& text) const {
    const std::string path = folder / "file.xml";
    WriteFile(path, text);
    return path;
  }

  TempFolder folder;
  Kite* kite = nullptr;
};

constexpr const char* kErrorRowLabel = "<FONT color=\"red\">Error:</FONT>";

TEST_F(XmlStreamTest, ElementTextIsGatheredAndLayoutSkipped) {
  RecordingReader reader;
  ASSERT_TRUE(reader.ParseFile(
      WriteXml("<path>\n  <point x=\"1\">12.5</point>\n  <blank>\n \r\n  </blank>\n</path>\n")));
  ASSERT_EQ(reader.ended.size(), 3u);
  EXPECT_EQ(reader.ended[0].name, "point");
  EXPECT_EQ(reader.ended[0].text, "12.5");
  EXPECT_EQ(reader.ended[0].depth, 2);
  EXPECT_EQ(reader.ended[1].text, "");
  EXPECT_EQ(reader.ended[2].name, "path");
  EXPECT_EQ(reader.ended[2].depth, 1);
  EXPECT_EQ(reader.GetDepth(), 0);
  EXPECT_EQ(TextLog(), "");
}

TEST(XmlTextChunks, LayoutChunksAreSkippedAndOthersAppendedUnchanged) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"\n", ""},
      {"\r\n", ""},
      {"   ", ""},
      {" \t\r\n ", ""},
      {"\tindented", ""},
      {" a b ", " a b "},
      {"x\t", "x\t"},
  };
  for (const auto& [chunk, kept] : cases) {
    RecordingReader reader;
    reader.Feed(chunk);
    EXPECT_EQ(reader.Text(), kept) << "chunk \"" << chunk << "\"";
  }
  RecordingReader reader;
  for (const char* chunk : {"one", "\n", " two", "\tgone", "&"}) reader.Feed(chunk);
  EXPECT_EQ(reader.Text(), "one two&");
}

TEST(XmlTextChunks, TextSplitAtAnyPointBetweenChunksIsJoined) {
  const std::string document = "<r><v>hello world</v></r>";
  for (std::size_t split = 1; split < document.size(); ++split) {
    RecordingReader reader;
    ASSERT_TRUE(reader.Parse(document.data(), split, false));
    ASSERT_TRUE(reader.Parse(document.data() + split, document.size() - split, true));
    ASSERT_EQ(reader.ended.size(), 2u);
    EXPECT_EQ(reader.ended[0].text, "hello world") << "split at " << split;
  }
}

TEST_F(XmlStreamTest, TextAcrossTheFileChunkBoundaryAndLongerThan512IsKeptWhole) {
  // The padding attribute puts the start of the text just before byte 1024,
  // and the text itself is far longer than one chunk.
  std::string text;
  for (int i = 0; text.size() < 3000; ++i) text += "value" + std::to_string(i) + ' ';
  const std::string document = "<r><pad a=\"" + std::string(1000, 'p') + "\"/><v>" + text + "</v></r>";
  ASSERT_LT(document.find("<v>"), 1024u);

  RecordingReader reader;
  ASSERT_TRUE(reader.ParseFile(WriteXml(document)));
  ASSERT_EQ(reader.ended.size(), 3u);
  EXPECT_EQ(reader.ended[1].name, "v");
  EXPECT_EQ(reader.ended[1].text, text);
}

TEST_F(XmlStreamTest, MissingFileWritesOnlyTheTextLogLine) {
  const std::string path = folder / "absent.xml";
  const std::string htmlBefore = HtmlLog();
  RecordingReader reader;
  EXPECT_FALSE(reader.ParseFile(path));
  EXPECT_EQ(TextLog(), "ERROR: Can't open XML file (" + path + ")\n");
  EXPECT_EQ(HtmlLog(), htmlBefore);
}

TEST_F(XmlStreamTest, MalformedFileIsReportedInBothLogs) {
  const std::string path = WriteXml("<r>\n  <a>\n</r>\n");
  RecordingReader reader;
  EXPECT_FALSE(reader.ParseFile(path));
  const std::string text = "XML Error (" + path + "): mismatched tag at line 3";
  EXPECT_EQ(TextLog(), "ERROR: " + text + "\n\n");
  const std::string html = HtmlLog();
  EXPECT_NE(html.find(kErrorRowLabel + std::string("\n\t\t</STRONG></FONT>") + text + "\t</FONT></TD>"),
            std::string::npos)
      << html;
}

TEST_F(XmlStreamTest, ThrowingHandlerStopsTheParseAndIsReported) {
  const std::string path = WriteXml("<r><a>1</a><b/><c>3</c></r>");
  RecordingReader reader;
  reader.throwAt = "b";
  EXPECT_FALSE(reader.ParseFile(path));
  EXPECT_TRUE(reader.HandlerFailed());
  // Nothing after the failing handler reaches the reader.
  EXPECT_EQ(reader.started, (std::vector<std::string>{"r", "a"}));
  ASSERT_EQ(reader.ended.size(), 1u);
  EXPECT_EQ(reader.ended[0].name, "a");

  const std::string text = "Unknown XML error (" + path + ")";
  EXPECT_EQ(TextLog(), "ERROR: " + text + "\n");
  EXPECT_NE(HtmlLog().find(text), std::string::npos);
  EXPECT_EQ(HtmlLog().find("XML Error ("), std::string::npos);
}

// --- B-spline ---------------------------------------------------------------

const Point3D kControl[] = {{0, 0, 0}, {2, 4, 1}, {6, 4, -1}, {8, 0, 3}};
constexpr int kN = 3;  // control points P0..P3

void ExpectPoint(const Point3D& actual, const Point3D& expected) {
  EXPECT_DOUBLE_EQ(actual.x, expected.x);
  EXPECT_DOUBLE_EQ(actual.y, expected.y);
  EXPECT_DOUBLE_EQ(actual.z, expected.z);
}

TEST(BSpline, OpenUniformKnots) {
  int knots[7] = {};
  ASSERT_TRUE(BSplineKnots(knots, 3, 3));
  EXPECT_EQ(std::vector<int>(knots, knots + 7), (std::vector<int>{0, 0, 0, 1, 2, 2, 2}));
  int linear[6] = {};
  ASSERT_TRUE(BSplineKnots(linear, 3, 2));
  EXPECT_EQ(std::vector<int>(linear, linear + 6), (std::vector<int>{0, 0, 1, 2, 3, 3}));
}

TEST(BSpline, BlendsSumToOneInsideTheRange) {
  int knots[7] = {};
  ASSERT_TRUE(BSplineKnots(knots, kN, 3));
  for (double v : {0.0, 0.25, 0.5, 1.0, 1.5, 1.999}) {
    double sum = 0;
    for (int k = 0; k <= kN; ++k) sum += BSplineBlend(k, 3, knots, v);
    EXPECT_NEAR(sum, 1.0, 1e-12) << "v = " << v;
  }
  // At v = 1 the quadratic curve lies halfway between P1 and P2.
  Point3D middle;
  ASSERT_TRUE(BSplinePoint(knots, kN, 3, 1.0, kControl, &middle));
  ExpectPoint(middle, {4, 4, 0});
}

TEST(BSpline, CurveRunsFromFirstToLastControlPoint) {
  Point3D curve[5];
  ASSERT_TRUE(BSplineCurve(kControl, kN, 3, curve, 5));
  ExpectPoint(curve[0], kControl[0]);
  ExpectPoint(curve[2], {4, 4, 0});  // v = 1
  ExpectPoint(curve[4], kControl[kN]);

  Point3D single[1];
  ASSERT_TRUE(BSplineCurve(kControl, kN, 3, single, 1));
  ExpectPoint(single[0], kControl[kN]);
}

TEST(BSpline, OutOfRangeOrderOrCountIsRefusedWithoutWriting) {
  struct Case {
    int t, count;
  };
  const Case cases[] = {{1, 5}, {0, 5}, {-2, 5}, {kN + 2, 5}, {3, 0}, {3, -1}};
  for (const Case& c : cases) {
    const Point3D sentinel{7, 7, 7};
    Point3D out[8] = {sentinel, sentinel, sentinel, sentinel, sentinel, sentinel, sentinel, sentinel};
    EXPECT_FALSE(BSplineCurve(kControl, kN, c.t, out + 1, c.count)) << "t " << c.t << ", count " << c.count;
    for (const Point3D& p : out) ExpectPoint(p, sentinel);
  }

  int knots[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  EXPECT_FALSE(BSplineKnots(knots, kN, 1));
  EXPECT_FALSE(BSplineKnots(knots, kN, kN + 2));
  EXPECT_EQ(std::vector<int>(knots, knots + 8), std::vector<int>(8, 9));
  Point3D point{7, 7, 7};
  EXPECT_FALSE(BSplinePoint(knots, kN, 0, 0.5, kControl, &point));
  ExpectPoint(point, {7, 7, 7});
  EXPECT_EQ(BSplineBlend(0, 0, knots, 0.5), 0.0);
  EXPECT_EQ(BSplineBlend(0, -3, knots, 0.5), 0.0);
}

}  // namespace
