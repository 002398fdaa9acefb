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
  // One record per end tag, taken before the base handler runs, so it holds the text gathered for
  // that element and a depth that still counts the element itself.
  struct Ended {
    std::string name, text;
    int depth;
  };
  // End tags come innermost first, so for a path holding point and blank the order is point,
  // blank, path.
  std::vector<Ended> ended;
  // Only elements whose start handler returned normally are listed; the element named throwAt is
  // not.
  std::vector<std::string> started;
  std::string throwAt;

  // The text handler on its own, as expat would call it.
  void Feed(const std::string& chunk) { OnCharData(chunk.data(), static_cast<int>(chunk.size())); }
  // Exposes the gathered text outside a parse, so the chunk tests can feed text with no document
  // around it.
  const std::string& Text() const { return GetText(); }

 protected:
  // The throw comes before anything is recorded and before the base handler, so the failing
  // element leaves no trace in started or in the base parser's state.
  void OnStartElement(const char* name, const char** attributes) override {
    if (name == throwAt) throw std::runtime_error("reader failed");
    started.push_back(name);
    XMLParser::OnStartElement(name, attributes);
  }
  // Text and depth are read before the base handler closes the element: point inside path records
  // depth 2, path records 1, and the reader stands at 0 after the parse.
  void OnEndElement(const char* name) override {
    ended.push_back({name, GetText(), GetDepth()});
    XMLParser::OnEndElement(name);
  }
};

// Points both logs into a temp folder for the test: the engine's text log
// "app.log" and the process's "Log.html".
class XmlStreamTest : public ::testing::Test {
 protected:
  // Each failed ASSERT here ends the test before its body runs. The header is written first, so a
  // test can compare the HTML log with its state before the parse and see only what the parse
  // added.
  void SetUp() override {
    kite = kiteCreate(KITE_VERSION);
    ASSERT_NE(kite, nullptr);
    kite->System_SetStateString(LogFile, (folder / "app.log").c_str());
    CLog* log = CLog::GetInstance();
    log->SetPath(folder / "Log.html");
    // Supplies the facts the HTML header is built from.
    log->SetFactsSource([] { return SystemFacts(); });
    ASSERT_TRUE(log->WriteHeader());
  }
  // Both logs are pointed away from the folder before the folder member is destroyed. The engine
  // is released only when creation succeeded, since a failed ASSERT in SetUp leaves it null.
  void TearDown() override {
    CLog::GetInstance()->SetPath("");
    if (kite) {
      kite->System_SetStateString(LogFile, nullptr);
      kite->Release();
    }
  }

  // Each log is read whole, so a test can compare it exactly.
  std::string TextLog() const { return ReadFile(folder / "app.log"); }
  std::string HtmlLog() const { return ReadFile(folder / "Log.html"); }

  // Every call overwrites the same file.xml and returns its path for ParseFile.
  std::string WriteXml(const std::string& text) const {
    const std::string path = folder / "file.xml";
    WriteFile(path, text);
    return path;
  }

  TempFolder folder;
  Kite* kite = nullptr;
};

// The HTML log opens an error row with this red label; the malformed-file test looks for it
// followed by the message.
constexpr const char* kErrorRowLabel = "<FONT color=\"red\">Error:</FONT>";

// The whitespace inside blank leaves its text empty, and an empty text log shows that a successful
// parse logs nothing.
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

// The cases show the rule: a chunk of whitespace alone is dropped, a chunk that starts with a tab
// is dropped even with letters after it, and a chunk that starts with a space is kept unchanged.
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
  // A fresh reader per case keeps text from one case out of the next.
  for (const auto& [chunk, kept] : cases) {
    RecordingReader reader;
    reader.Feed(chunk);
    EXPECT_EQ(reader.Text(), kept) << "chunk \"" << chunk << "\"";
  }
  RecordingReader reader;
  // Traced: "one" is kept, "\n" dropped, " two" kept, "\tgone" dropped and "&" kept, giving "one
  // two&".
  for (const char* chunk : {"one", "\n", " two", "\tgone", "&"}) reader.Feed(chunk);
  EXPECT_EQ(reader.Text(), "one two&");
}

// Every split point from 1 to size minus 1 is tried, so the text can reach the handler in pieces.
// Split 8, for example, ends the first buffer at "<r><v>he", and the pieces must be appended into
// one value.
TEST(XmlTextChunks, TextSplitAtAnyPointBetweenChunksIsJoined) {
  const std::string document = "<r><v>hello world</v></r>";
  for (std::size_t split = 1; split < document.size(); ++split) {
    RecordingReader reader;
    // false tells the parser that more input follows; the second call passes true to end the
    // document.
    ASSERT_TRUE(reader.Parse(document.data(), split, false));
    ASSERT_TRUE(reader.Parse(document.data() + split, document.size() - split, true));
    ASSERT_EQ(reader.ended.size(), 2u);
    EXPECT_EQ(reader.ended[0].text, "hello world") << "split at " << split;
  }
}

// The text starts near the end of the first 1024 bytes of the file and runs well past the next
// chunks, so it reaches the handler in several calls.
TEST_F(XmlStreamTest, TextAcrossTheFileChunkBoundaryAndLongerThan512IsKeptWhole) {
  // The padding attribute puts the start of the text just before byte 1024,
  // and the text itself is far longer than one chunk.
  std::string text;
  // Builds "value0 value1 ..." until it reaches at least 3000 characters.
  for (int i = 0; text.size() < 3000; ++i) text += "value" + std::to_string(i) + ' ';
  const std::string document = "<r><pad a=\"" + std::string(1000, 'p') + "\"/><v>" + text + "</v></r>";
  // "<r><pad a=\"" is 11 bytes, the padding is 1000 and "\"/>" is 3, so "<v>" sits at 1014 and the
  // text starts at 1017.
  ASSERT_LT(document.find("<v>"), 1024u);

  RecordingReader reader;
  ASSERT_TRUE(reader.ParseFile(WriteXml(document)));
  // The three end tags are pad, v and r, in that order.
  ASSERT_EQ(reader.ended.size(), 3u);
  EXPECT_EQ(reader.ended[1].name, "v");
  EXPECT_EQ(reader.ended[1].text, text);
}

// A file that cannot be opened adds one line to the text log and leaves the HTML log exactly as
// the header left it.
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
  // This report ends with two newlines in the text log, while the open failure ends with one.
  EXPECT_EQ(TextLog(), "ERROR: " + text + "\n\n");
  const std::string html = HtmlLog();
  EXPECT_NE(html.find(kErrorRowLabel + std::string("\n\t\t</STRONG></FONT>") + text + "\t</FONT></TD>"),
            std::string::npos)
      << html;
}

// An exception in a handler ends the parse with false, and the report is the generic one with no
// XML error text.
TEST_F(XmlStreamTest, ThrowingHandlerStopsTheParseAndIsReported) {
  const std::string path = WriteXml("<r><a>1</a><b/><c>3</c></r>");
  RecordingReader reader;
  reader.throwAt = "b";
  EXPECT_FALSE(reader.ParseFile(path));
  EXPECT_TRUE(reader.HandlerFailed());
  // Nothing after the failing handler reaches the reader.
  EXPECT_EQ(reader.started, (std::vector<std::string>{"r", "a"}));
  // a has ended before b starts, so it is the only element recorded as ended.
  ASSERT_EQ(reader.ended.size(), 1u);
  EXPECT_EQ(reader.ended[0].name, "a");

  const std::string text = "Unknown XML error (" + path + ")";
  EXPECT_EQ(TextLog(), "ERROR: " + text + "\n");
  EXPECT_NE(HtmlLog().find(text), std::string::npos);
  // The XML error form must not appear in the HTML log.
  EXPECT_EQ(HtmlLog().find("XML Error ("), std::string::npos);
}

// --- B-spline ---------------------------------------------------------------

const Point3D kControl[] = {{0, 0, 0}, {2, 4, 1}, {6, 4, -1}, {8, 0, 3}};
// kN is the index of the last point, so four points are used, and knot arrays need kN + order + 1
// entries: 7 for order 3.
constexpr int kN = 3;  // control points P0..P3

// EXPECT_DOUBLE_EQ allows a difference of a few units in the last place.
void ExpectPoint(const Point3D& actual, const Point3D& expected) {
  EXPECT_DOUBLE_EQ(actual.x, expected.x);
  EXPECT_DOUBLE_EQ(actual.y, expected.y);
  EXPECT_DOUBLE_EQ(actual.z, expected.z);
}

// Order t gives t zeros, then the interior knots, then the top value n - t + 2 repeated t times: 2
// for order 3 and 3 for order 2.
TEST(BSpline, OpenUniformKnots) {
  int knots[7] = {};
  ASSERT_TRUE(BSplineKnots(knots, 3, 3));
  EXPECT_EQ(std::vector<int>(knots, knots + 7), (std::vector<int>{0, 0, 0, 1, 2, 2, 2}));
  int linear[6] = {};
  ASSERT_TRUE(BSplineKnots(linear, 3, 2));
  EXPECT_EQ(std::vector<int>(linear, linear + 6), (std::vector<int>{0, 0, 1, 2, 3, 3}));
}

// The parameter runs over [0, 2) for these knots; 1.999 stands in for the end, because at 2 every
// weight is zero.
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
  // With knots 0,0,0,1,2,2,2 at v = 1, P1 and P2 each weigh 0.5: (2,4,1) and (6,4,-1) average to
  // (4,4,0).
  ASSERT_TRUE(BSplinePoint(knots, kN, 3, 1.0, kControl, &middle));
  ExpectPoint(middle, {4, 4, 0});
}

TEST(BSpline, CurveRunsFromFirstToLastControlPoint) {
  Point3D curve[5];
  // Five samples step 0.5 across [0, 2], so sample 2 is v = 1. The last sample is P3, although
  // BSplinePoint at v = 2 gives the origin.
  ASSERT_TRUE(BSplineCurve(kControl, kN, 3, curve, 5));
  ExpectPoint(curve[0], kControl[0]);
  ExpectPoint(curve[2], {4, 4, 0});  // v = 1
  ExpectPoint(curve[4], kControl[kN]);

  Point3D single[1];
  // A single sample gives the last control point, not the first.
  ASSERT_TRUE(BSplineCurve(kControl, kN, 3, single, 1));
  ExpectPoint(single[0], kControl[kN]);
}

// Samples 1, 3 and 6 of eight along a curve through 17 points, for every
// order a path accepts, as the plain recursion computed them: building each
// weight once must not move the curve.
TEST(BSpline, CurveKeepsItsPointsForEveryOrderUpTo16) {
  struct OrderCase {
    int t;
    Point3D samples[3];
  };
  // Each case lists samples 1, 3 and 6 of the eight.
  const OrderCase cases[] = {
      {2, {{8.1428571428571423, -0.25000000000000089, -1.8571428571428572}, {6.6428571428571486, 0.32142857142857295, 0.42857142857142838}, {16.28571428571427, 2.7499999999999822, 3.8571428571428559}}},
      {3, {{10.852040816326531, 2.1377551020408161, -1.6785714285714284}, {9.0153061224489797, 0.035714285714284755, 0.46428571428571441}, {14.173469387755095, 0.3622448979591768, 3.6785714285714279}}},
      {4, {{14, 2.9166666666666665, -1.5}, {10.75, -0.24999999999999989, 0.5}, {12.5, -0.41666666666666685, 3.4999999999999996}}},
      {5, {{16.577085936415383, 2.3748206765699482, -1.3332754870655745}, {12.27249062890462, -0.50230806608357537, 0.53571428571428559}, {11.351450784395396, -0.12221759452080078, 3.3332754870655754}}},
      {6, {{16.333757511751053, 1.6647909601158251, -1.2013516193649469}, {13.406398375676799, -0.68514755756529877, 0.57142857142857117}, {10.759482656036171, -0.41967582951548082, 3.2013516193649467}}},
      {7, {{15.911741126962957, 1.2632606531050883, -1.1074112413130912}, {14.294390591930231, -0.80052224318854337, 0.60714278158854829}, {10.508196589380118, -0.67093581750654174, 3.1074112413130903}}},
      {8, {{15.546310924811383, 1.0614219489727537, -1.0481758378047523}, {14.965982078614298, -0.87352463306898886, 0.64214452108838005}, {10.445276714856288, -0.82167753241530295, 3.0481758378047514}}},
      {9, {{15.297376821741898, 0.98832305878913218, -1.0210899185469997}, {15.729408791829465, -0.85251122661129364, 0.66617702842055038}, {10.489840378859542, -0.87873624033020481, 3.0210899185469997}}},
      {10, {{15.138810650457641, 1.0009185402179046, -1.0250343511169662}, {15.46664558889919, -0.51090387706352758, 0.66298545787678198}, {10.607848582040049, -0.85623159022892792, 3.0250343511169651}}},
      {11, {{15.013787011093507, 1.0748288046513705, -1.0601372089038932}, {15.472552869642739, -0.27901755446073889, 0.63899783043656133}, {10.805183227546092, -0.75996747101853579, 3.060137208903893}}},
      {12, {{14.814350245453586, 1.185609683762934, -1.127389942331551}, {15.091802528431749, -0.29669961757792057, 0.60640037404386593}, {11.133158720965914, -0.57837025933004615, 3.1273899423315505}}},
      {13, {{14.484453301464265, 1.3394460675224158, -1.2272962101670659}, {14.975685965367346, -0.29226928181972539, 0.57132200329859206}, {11.701535560551154, -0.26572652024245924, 3.2272962101670668}}},
      {14, {{13.279263865574787, 1.3531745920770861, -1.3574984618834367}, {14.882317246938877, -0.27073309765390019, 0.53570503413867132}, {12.664005288037067, 0.058382365275038296, 3.3574984618834343}}},
      {15, {{11.626613250501878, 0.91513787215603393, -1.5114575420634282}, {14.801906303628215, -0.24851397134894698, 0.49999981690978235}, {14.140635000165807, 0.74038032175584623, 3.511457542063428}}},
      {16, {{9.8933021720125023, 0.84624542049703499, -1.6801784418803196}, {14.723046345055819, -0.22452373845779791, 0.46428571428566134}, {15.996747533515638, 0.92525075617608576, 3.6801784418803174}}},
  };
  constexpr int kLast = 16;
  Point3D control[kLast + 1];
  // i = 5 gives x = (25 % 23) * 1.5 = 3, y = 35 % 11 - 5.25 = -3.25 and z = -0.5.
  for (int i = 0; i <= kLast; ++i) control[i] = {(i * i % 23) * 1.5, (i * 7 % 11) - 5.25, i * 0.5 - 3};
  for (const OrderCase& c : cases) {
    SCOPED_TRACE("order " + std::to_string(c.t));
    Point3D curve[8];
    ASSERT_TRUE(BSplineCurve(control, kLast, c.t, curve, 8));
    ExpectPoint(curve[1], c.samples[0]);
    ExpectPoint(curve[3], c.samples[1]);
    ExpectPoint(curve[6], c.samples[2]);
    // Whatever the order, the last sample is the last control point.
    ExpectPoint(curve[7], control[kLast]);
  }
}

// Outside the parameter range no control point has a weight.
TEST(BSpline, PointOutsideTheRangeIsTheOrigin) {
  int knots[7] = {};
  ASSERT_TRUE(BSplineKnots(knots, kN, 3));
  for (double v : {-0.5, 2.0, 7.0}) {
    Point3D point{7, 7, 7};
    ASSERT_TRUE(BSplinePoint(knots, kN, 3, v, kControl, &point));
    ExpectPoint(point, {0, 0, 0});
  }
}

// The refused cases are order below 2, order above kN + 1, and a count below 1.
TEST(BSpline, OutOfRangeOrderOrCountIsRefusedWithoutWriting) {
  struct Case {
    int t, count;
  };
  const Case cases[] = {{1, 5}, {0, 5}, {-2, 5}, {kN + 2, 5}, {3, 0}, {3, -1}};
  for (const Case& c : cases) {
    const Point3D sentinel{7, 7, 7};
    Point3D out[8] = {sentinel, sentinel, sentinel, sentinel, sentinel, sentinel, sentinel, sentinel};
    // Writing starts at out + 1, so the sentinels on both sides would show any write before or
    // after the range.
    EXPECT_FALSE(BSplineCurve(kControl, kN, c.t, out + 1, c.count)) << "t " << c.t << ", count " << c.count;
    for (const Point3D& p : out) ExpectPoint(p, sentinel);
  }

  // Refused knot requests leave every 9 in place.
  int knots[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  EXPECT_FALSE(BSplineKnots(knots, kN, 1));
  EXPECT_FALSE(BSplineKnots(knots, kN, kN + 2));
  EXPECT_EQ(std::vector<int>(knots, knots + 8), std::vector<int>(8, 9));
  Point3D point{7, 7, 7};
  EXPECT_FALSE(BSplinePoint(knots, kN, 0, 0.5, kControl, &point));
  ExpectPoint(point, {7, 7, 7});
  // An order of zero or below yields a weight of zero.
  EXPECT_EQ(BSplineBlend(0, 0, knots, 0.5), 0.0);
  EXPECT_EQ(BSplineBlend(0, -3, knots, 0.5), 0.0);
}

}  // namespace
