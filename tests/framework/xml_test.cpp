// XML documents: the writer's layout, loading through TinyXML, saving that
// never leaves a broken file, and the reference counts the nodes live by.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/ref_counted.h"
#include "framework/xml_document.h"
#include "platform/system.h"
#include "temp_folder.h"

namespace {

using namespace ROZOFramework;
using frameworktest::ReadFile;
using frameworktest::TempFolder;
using frameworktest::WriteFile;

using ElementRef = CountedRef<XMLElement>;

ElementRef Element(const std::string& name, const std::string& text = std::string()) {
  ElementRef element(new XMLElement(name));
  element->SetText(text);
  return element;
}

ElementRef WithChildren(ElementRef parent, std::initializer_list<ElementRef> children) {
  for (const ElementRef& child : children) parent->AddElement(child);
  return parent;
}

ElementRef WithAttribute(ElementRef element, const std::string& name, const std::string& value) {
  element->AddAttribute(name, value);
  return element;
}

// --- Writer layout -------------------------------------------------------------------

TEST(XmlWriterTest, ShapesAreWrittenInTheFixedLayout) {
  struct Case {
    const char* shape;
    std::function<ElementRef()> build;
    std::string indent, expected;
  };
  const Case cases[] = {
      {"empty element", [] { return Element("a"); }, "", "<a/>"},
      {"attributes in order, names repeated",
       [] {
         return WithAttribute(WithAttribute(WithAttribute(Element("a"), "x", "1"), "y", "two"), "x", "3");
       },
       "", "<a x=\"1\" y=\"two\" x=\"3\"/>"},
      {"text only", [] { return WithAttribute(Element("a", "hi there"), "k", "v"); }, "",
       "<a k=\"v\">hi there</a>"},
      {"one child",
       [] {
         return WithChildren(WithAttribute(Element("users"), "current", "1"),
                             {WithAttribute(Element("player"), "name", "A")});
       },
       "", "<users current=\"1\">\n    <player name=\"A\"/>\n</users>"},
      {"nested three deep",
       [] {
         return WithChildren(Element("r"), {WithChildren(Element("m"), {Element("l", "t")}), Element("n")});
       },
       "", "<r>\n    <m>\n        <l>t</l>\n    </m>\n    <n/>\n</r>"},
      {"text keeps children on its line",
       [] {
         return WithChildren(Element("a", "hi"), {Element("b"), Element("c")});
       },
       "", "<a>hi    <b/>\n    <c/>\n</a>"},
      {"indent given by the caller", [] { return WithChildren(Element("a"), {Element("b")}); }, "\t",
       "\t<a>\n\t    <b/>\n\t</a>"},
      {"markup characters escaped",
       [] { return WithAttribute(Element("a", "x<y & \"z\" > w"), "v", "a&b\"c<d>e"); }, "",
       "<a v=\"a&amp;b&quot;c&lt;d&gt;e\">x&lt;y &amp; &quot;z&quot; &gt; w</a>"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.build()->GetString(c.indent), c.expected) << c.shape;
}

TEST(XmlWriterTest, AttributeTextIsNameEqualsQuotedValue) {
  EXPECT_EQ(XMLAttribute("name", "A \"B\"").GetString(), "name=\"A &quot;B&quot;\"");
}

TEST(XmlElementTest, AttributesAreFoundByExactNameFirstOccurrenceFirst) {
  ElementRef e = WithAttribute(WithAttribute(Element("e"), "Key", "first"), "Key", "second");
  ASSERT_TRUE(e->GetAttribute("Key"));
  EXPECT_EQ(e->GetAttribute("Key")->GetValue(), "first");
  EXPECT_TRUE(e->HasAttribute("Key"));
  EXPECT_FALSE(e->HasAttribute("key"));
  EXPECT_FALSE(e->GetAttribute("missing"));
  EXPECT_EQ(e->GetAttributes().size(), 2u);

  e->AddElement(nullptr);  // a null child from a script is not kept
  EXPECT_TRUE(e->GetElements().empty());
  EXPECT_EQ(e->GetString(""), "<e Key=\"first\" Key=\"second\"/>");
}

// --- Loading and saving -----------------------------------------------------------------

class XmlFileTest : public ::testing::Test {
 protected:
  TempFolder folder;
};

TEST_F(XmlFileTest, SavedDocumentLoadsBackWithTheSameValues) {
  XMLDocument original("users");
  XMLElement* root = original.GetRootElement();
  root->AddAttribute("current", "1");
  root->AddElement(
      WithAttribute(WithAttribute(Element("player"), "name", "Tom & \"Jerry\" <3"), "sound", "0.5"));
  root->AddElement(WithChildren(Element("state", "a < b && c > d"), {Element("flag")}));

  // Missing folders on the way are created; '\' separates as anywhere else.
  const std::string path = folder.Path() + "data\\profiles\\users.xml";
  ASSERT_TRUE(original.Save(path));
  const std::string written = ReadFile(folder / "data/profiles/users.xml");
  EXPECT_EQ(written, root->GetString(""));

  XMLDocument loaded("other");
  ASSERT_TRUE(loaded.Load(path));
  EXPECT_EQ(loaded.GetErrorId(), 0);
  EXPECT_EQ(loaded.GetRootElement()->GetName(), "users");
  ASSERT_EQ(loaded.GetRootElement()->GetElements().size(), 2u);
  EXPECT_EQ(loaded.GetRootElement()->GetElements()[0]->GetAttribute("name")->GetValue(),
            "Tom & \"Jerry\" <3");
  EXPECT_EQ(loaded.GetRootElement()->GetElements()[1]->GetText(), "a < b && c > d");
  EXPECT_EQ(loaded.GetRootElement()->GetString(""), written);
}

TEST_F(XmlFileTest, LoadKeepsElementsAttributesAndLeadingTextOnly) {
  WriteFile(folder / "in.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- saved by hand -->\n"
            "<users current=\"1\"><!-- inner --><player name=\"A\"/>\n"
            "<note><b/>dropped, not the first child</note><title>Kept &amp; read</title></users>\n");
  XMLDocument doc("x");
  ASSERT_TRUE(doc.Load(folder / "in.xml"));
  ASSERT_TRUE(doc.Save(folder / "out.xml"));
  EXPECT_EQ(ReadFile(folder / "out.xml"),
            "<users current=\"1\">\n    <player name=\"A\"/>\n    <note>\n        <b/>\n    </note>\n"
            "    <title>Kept &amp; read</title>\n</users>");
}

TEST_F(XmlFileTest, FailedLoadTellsWhyAndKeepsTheTree) {
  WriteFile(folder / "broken.xml", "<a><b></a>");
  WriteFile(folder / "no_root.xml", "<?xml version=\"1.0\"?>\n<!-- nothing else -->\n");
  XMLDocument doc("kept");
  doc.GetRootElement()->AddAttribute("still", "here");

  EXPECT_FALSE(doc.Load(folder / "missing.xml"));
  EXPECT_EQ(doc.GetErrorId(), 2);  // could not open

  EXPECT_FALSE(doc.Load(folder / "broken.xml"));
  EXPECT_NE(doc.GetErrorId(), 0);
  EXPECT_NE(doc.GetErrorId(), 2);

  EXPECT_FALSE(doc.Load(folder / "no_root.xml"));
  EXPECT_NE(doc.GetErrorId(), 0);

  EXPECT_EQ(doc.GetRootElement()->GetString(""), "<kept still=\"here\"/>");

  WriteFile(folder / "good.xml", "<fine/>");
  EXPECT_TRUE(doc.Load(folder / "good.xml"));
  EXPECT_EQ(doc.GetErrorId(), 0);
}

// Reading nests one call per element: a file nested thousands deep would
// overflow the stack, so nesting beyond the limit is refused (error 1) before
// the file is parsed. Markup that holds no element does not count.
TEST_F(XmlFileTest, NestingBeyondTheDepthLimitIsRefused) {
  auto nested = [](int depth, const std::string& inner) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<e a=\"x>y\">";
    text += inner;
    for (int i = 0; i < depth; ++i) text += "</e>";
    return text;
  };
  const int limit = XMLDocument::kMaxDepth;
  const std::string noElements = "<!-- <a><b><c> --><![CDATA[<a><b>]]><?pi <a>?><leaf/>";
  const struct {
    const char* name;
    std::string text;
    bool loads;
  } cases[] = {
      {"at the limit", nested(limit, "<leaf/>"), true},
      {"markup holding no element", nested(limit - 1, noElements), true},
      {"one beyond", nested(limit + 1, ""), false},
      {"a hundred thousand deep", nested(100000, ""), false},
      {"never closed", nested(limit + 1, "").substr(0, (limit + 1) * 11), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(folder / "deep.xml", c.text);
    XMLDocument doc("kept");
    EXPECT_EQ(doc.Load(folder / "deep.xml"), c.loads);
    EXPECT_EQ(doc.GetErrorId(), c.loads ? 0 : 1);
    EXPECT_EQ(doc.GetRootElement()->GetName(), c.loads ? "e" : "kept");
  }
}

// The XML parser's UTF-8 reading steps a few bytes past the end of this
// damaged file (found by fuzzing) and reads on while it finds no zero. It
// must meet our own zeros: memory beyond the text holds whatever was there,
// so the sanitizer build sees the overrun only when that is not zero. Line
// ends still read as the parser reads a file, into condensed blanks.
TEST_F(XmlFileTest, DamagedUtf8NeverLeadsTheParserPastTheText) {
  XMLDocument damaged("kept");
  damaged.Load(QB_FRAMEWORK_TEST_DATA "/tinyxml_overrun.xml");

  WriteFile(folder / "lines.xml", "<a>one\r\ntwo\rthree\nfour</a>");
  XMLDocument doc("kept");
  ASSERT_TRUE(doc.Load(folder / "lines.xml"));
  EXPECT_EQ(doc.GetRootElement()->GetText(), "one two three four");
}

// Files whose text the program keeps in its code page: whatever a file says
// it is, the parser never reads it as UTF-8, which would take a code-page
// letter from 0xE0 on for the start of a longer character and swallow the
// quote after it. Text that is UTF-8, or UTF-16 with its mark, comes in as
// the code page's bytes, each character it lacks as the unassigned 0x81, so
// that one such character anywhere leaves every other value whole; text
// that is not UTF-8 is taken byte for byte.
TEST_F(XmlFileTest, LoadInCodePageKeepsTheCodePagesBytesWhateverTheFileSays) {
  const std::string mark = "\xEF\xBB\xBF";
  const std::string codePage = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n";
  const std::string utf8 = "<?xml version='1.0' encoding='utf-8'?>\n";
  using Saving = std::function<std::string(const std::string&)>;
  const Saving utf16le = [](const std::string& text) { return frameworktest::InUtf16WithMark(text, false); };
  const Saving utf16be = [](const std::string& text) { return frameworktest::InUtf16WithMark(text, true); };
  // L-stroke, o-acute, d, z-acute and a face beyond 16 bits (a pair in
  // UTF-16): o-acute alone is in the code page.
  const std::string lacked = "\xC5\x81\xC3\xB3" "d\xC5\xBA \xF0\x9F\x98\x80";
  // More markup than elements may nest deep, which the file's own bytes,
  // NUL between every two in UTF-16, would hide from the depth check.
  std::string comments;
  for (int i = 0; i <= XMLDocument::kMaxDepth; ++i) comments += "<!-- -->";
  const struct {
    const char* what;
    std::string head;
    std::string name;  // as the file holds it, before saving
    std::string read;
    Saving saving = nullptr;  // the file's bytes from its text; as they are when null
  } cases[] = {
      {"undeclared code page", "", "Zo\xEB", "Zo\xEB"},
      {"declared code page", codePage, "Zo\xEB", "Zo\xEB"},
      {"code page looking like UTF-8", codePage, "Zo\xC3\xAB", "Zo\xC3\xAB"},
      {"a mark before the code page", mark, "Zo\xEB", "Zo\xEB"},
      {"a mark before UTF-8", mark, "Zo\xC3\xAB", "Zo\xEB"},
      {"a mark before UTF-8 declared as the code page", mark + codePage, "Zo\xC3\xAB", "Zo\xEB"},
      {"UTF-8 declared over the code page", utf8, "\xF4" "ne", "\xF4" "ne"},
      {"UTF-8 declared", utf8, "\xE2\x82\xAC" "uro \xC3\x89va", "\x80uro \xC9va"},
      {"no encoding declared, UTF-8", "<?xml version=\"1.0\"?>", "\xC5\x92" "dile", "\x8C" "dile"},
      {"UTF-8 with a letter the code page lacks", mark, "\xC5\x81ukasz \xC3\xAB", "\x81ukasz \xEB"},
      {"UTF-8 with characters the code page lacks in a comment", mark + "<!-- " + lacked + " -->\n", "Zo\xC3\xAB",
       "Zo\xEB"},
      {"UTF-8 declared, characters the code page lacks", utf8, lacked + " Zo\xC3\xAB", "\x81\xF3" "d\x81 \x81 Zo\xEB"},
      {"UTF-16 LE with its mark", codePage, "\xE2\x82\xAC" "uro Zo\xC3\xAB", "\x80uro Zo\xEB", utf16le},
      {"UTF-16 BE with its mark", codePage, "\xE2\x82\xAC" "uro Zo\xC3\xAB", "\x80uro Zo\xEB", utf16be},
      {"UTF-16 LE, characters the code page lacks", utf8, lacked + " Zo\xC3\xAB", "\x81\xF3" "d\x81 \x81 Zo\xEB",
       utf16le},
      {"UTF-16 BE, characters the code page lacks in a comment", "<!-- " + lacked + " -->", "Zo\xC3\xAB", "Zo\xEB",
       utf16be},
      {"UTF-16 LE, more markup than the nesting limit", comments, "Zo\xC3\xAB", "Zo\xEB", utf16le},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = c.head + "<r><p n=\"" + c.name + "\"/><p n=\"next\"/></r>";
    WriteFile(folder / "names.xml", c.saving ? c.saving(text) : text);
    XMLDocument doc("kept");
    EXPECT_TRUE(doc.LoadInCodePage(folder / "names.xml"));
    const std::vector<XMLElement*> names = doc.GetRootElement()->GetElements();
    if (names.size() != 2u) {
      ADD_FAILURE() << names.size() << " elements read";
      continue;
    }
    EXPECT_EQ(names[0]->GetAttribute("n")->GetValue(), c.read);
    EXPECT_EQ(names[1]->GetAttribute("n")->GetValue(), "next");
  }
}

TEST_F(XmlFileTest, SaveReplacesTheWholeFileAndLeavesNoTemporary) {
  XMLDocument doc("short");
  WriteFile(folder / "doc.xml", "<a much=\"longer\">old content that must not survive</a>");
  ASSERT_TRUE(doc.Save(folder / "doc.xml"));
  EXPECT_EQ(ReadFile(folder / "doc.xml"), "<short/>");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

TEST_F(XmlFileTest, SaveReportsFailureAndKeepsTheOldFile) {
  XMLDocument doc("new");
  // The folder part is a plain file, so nothing can be created below it.
  WriteFile(folder / "blocker", "not a folder");
  EXPECT_FALSE(doc.Save(folder / "blocker/doc.xml"));
  // The target is a folder: the rename over it fails.
  std::filesystem::create_directory(folder / "taken.xml");
  std::filesystem::create_directory(folder / "taken.xml/inside");
  EXPECT_FALSE(doc.Save(folder / "taken.xml"));
  EXPECT_TRUE(std::filesystem::is_directory(folder / "taken.xml/inside"));
  EXPECT_EQ(ReadFile(folder / "blocker"), "not a folder");
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2);
}

TEST_F(XmlFileTest, RelativePathsCountFromTheCurrentDirectoryForLoadAndSave) {
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.Path());
  XMLDocument doc("here");
  const bool saved = doc.Save("Data\\Users.xml");
  XMLDocument loaded("x");
  const bool read = loaded.Load("data\\users.xml");  // any letter case
  std::filesystem::current_path(previous);

  EXPECT_TRUE(saved);
  EXPECT_EQ(ReadFile(folder / "Data/Users.xml"), "<here/>");
  ASSERT_TRUE(read);
  EXPECT_EQ(loaded.GetRootElement()->GetName(), "here");
}

// --- Reference counting ------------------------------------------------------------------

class Tracked : public RefCounted {
 public:
  explicit Tracked(bool* deleted) : deleted_(deleted) {}
  ~Tracked() override { *deleted_ = true; }

 private:
  bool* deleted_;
};

TEST(CountedRefTest, LastHolderDeletesThroughTheVirtualDestructor) {
  bool deleted = false;
  Tracked* object = new Tracked(&deleted);
  EXPECT_EQ(object->GetRefCount(), 0);

  CountedRef<RefCounted> first(object);  // held through the base class
  EXPECT_EQ(object->GetRefCount(), 1);
  {
    CountedRef<RefCounted> second = first;
    EXPECT_EQ(object->GetRefCount(), 2);
    // Once a holder may have let go, the object is only watched through its
    // destructor's flag: a count gained or lost here shows as a deletion too
    // early or none at the end.
    const CountedRef<RefCounted>& same = second;
    second = same;
    second = first;
    EXPECT_FALSE(deleted);
  }
  EXPECT_FALSE(deleted);

  CountedRef<RefCounted> moved = std::move(first);
  EXPECT_FALSE(first);
  EXPECT_FALSE(deleted);

  moved = nullptr;
  EXPECT_TRUE(deleted);
}

TEST(CountedRefTest, NodesOutliveTheirDocumentWhileHeld) {
  ElementRef child = Element("child", "still readable");
  {
    XMLDocument doc("root");
    doc.GetRootElement()->AddElement(child);
    EXPECT_EQ(child->GetRefCount(), 2);
    ElementRef root = doc.GetCountedRoot();
    EXPECT_EQ(root->GetRefCount(), 2);
  }
  EXPECT_EQ(child->GetRefCount(), 1);
  EXPECT_EQ(child->GetText(), "still readable");

  // A script that gives up an element takes a reference of its own.
  XMLElement* given = child.Get();
  given->AddRef();
  child.Reset();
  EXPECT_EQ(given->GetRefCount(), 1);
  given->Release();
}

}  // namespace
