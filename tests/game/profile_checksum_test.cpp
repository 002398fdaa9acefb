// The profile files' checksum and the test that tells a damaged section.
#include <gtest/gtest.h>

#include <string>

#include "Base/GameManager/profile_checksum.h"
#include "profile_file_check.h"
#include "tests/framework/temp_folder.h"

namespace {

using ROZOFramework::XMLDocument;
using ROZOFramework::XMLElement;

// Each case is checked against both the program's checksum and the helper's own byte sum, so the
// two must agree. Worked sums: "<A/>" is 60 + 65 + 47 + 62 = 234; 127 + 127 + 2 = 256 is not above
// 256 and stays; 127 + 127 + 3 = 257 becomes 1, and a following 0x80 then adds -128.
TEST(ProfileChecksumTest, SumsSignedBytesAndWrapsOnlyAbove256) {
  struct Case {
    const char* what;
    std::string bytes;
    int checksum;
  };
  const Case cases[] = {
      {"nothing", "", 0},
      {"an empty element A", "<A/>", 234},
      {"a sum of exactly 256 stays", std::string("\x7f\x7f\x02"), 256},
      {"a sum of 257 wraps to 1", std::string("\x7f\x7f\x03"), 1},
      {"the wrap happens on the way", std::string("\x7f\x7f\x03\x80"), 1 - 128},
      {"bytes above 127 count negative", std::string("A\xff"), 65 - 1},
      {"a long high text goes below zero", std::string(20, '\x80'), -128 * 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ProfileChecksumOfBytes(c.bytes), c.checksum);
    EXPECT_EQ(gametest::SignedByteSum(c.bytes), c.checksum);
  }
}

// 17 MiB of bytes counting -128 run the sum past the smallest 32-bit value
// one byte after 16 MiB: it wraps to 2^31 - 128, drops by 256 as any sum
// above 256 does, and then loses 384 with each of the 1048575 bytes left.
TEST(ProfileChecksumTest, IsDefinedForAnySizeAndWrapsAs32BitSumsDo) {
  EXPECT_EQ(ProfileChecksumOfBytes(std::string(17u << 20, '\x80')), 2147483264 - 384 * 1048575);
  // Sixteen MiB of -128 land exactly on -2^31 without the sum ever climbing above 256. The value
  // is written as -2147483647 - 1 so that it stays an int.
  EXPECT_EQ(ProfileChecksumOfBytes(std::string(16u << 20, '\x80')), -2147483647 - 1);
}

TEST(ProfileChecksumTest, CoversTheElementAsWrittenEscapingIncluded) {
  XMLElement empty("A");
  // A bare element is written as "<A/>", so it gives the same 234 as the raw bytes.
  EXPECT_EQ(ProfileChecksum(empty), 234);

  XMLElement profiles("Profiles");
  ROZOFramework::CountedRef<XMLElement> player(new XMLElement("Player"));
  player->AddAttribute("Name", "A&B");
  profiles.AddElement(player);
  EXPECT_EQ(ProfileChecksum(profiles),
            gametest::SignedByteSum("<Profiles>\n    <Player Name=\"A&amp;B\"/>\n</Profiles>"));
}

class SectionTest : public ::testing::Test {
 protected:
  // Whether the "Profiles" section of a users file with that text is damaged.
  bool Damaged(const std::string& text) {
    frameworktest::WriteFile(dir_ / "users.xml", text);
    XMLDocument document("Players");
    // The load result is not checked, so a file that fails to parse, or is empty, must still come
    // out as damaged.
    document.Load(dir_ / "users.xml");
    return IsProfileSectionDamaged(document, "Profiles");
  }

  frameworktest::TempFolder dir_;
};

std::string Sum(const std::string& section) { return std::to_string(gametest::SignedByteSum(section)); }

TEST_F(SectionTest, TellsIntactFromDamaged) {
  // The checksum covers a section as it stands alone, as in ann and bob. annLines and bobLines are
  // the same sections as they sit in the file: one level in, with four more blanks and a trailing
  // line feed.
  const std::string ann = "<Profiles>\n    <Player Name=\"Ann\"/>\n</Profiles>";
  const std::string bob = "<Profiles>\n    <Player Name=\"Bob\"/>\n</Profiles>";
  const std::string annLines = "    <Profiles>\n        <Player Name=\"Ann\"/>\n    </Profiles>\n";
  const std::string bobLines = "    <Profiles>\n        <Player Name=\"Bob\"/>\n    </Profiles>\n";
  struct Case {
    const char* what;
    std::string file;
    bool damaged;
  };
  // Going by the expected results, only the last section and the last Checksum with a Value count,
  // and a file with no Checksum is measured against -1.
  const Case cases[] = {
      {"its own checksum", "<Players>\n" + annLines + "    <Checksum Value=\"" + Sum(ann) + "\"/>\n</Players>", false},
      {"a changed name", "<Players>\n" + bobLines + "    <Checksum Value=\"" + Sum(ann) + "\"/>\n</Players>", true},
      {"two sections: the last is tested",
       "<Players>\n" + annLines + bobLines + "    <Checksum Value=\"" + Sum(bob) + "\"/>\n</Players>", false},
      {"two sections: the first does not count",
       "<Players>\n" + annLines + bobLines + "    <Checksum Value=\"" + Sum(ann) + "\"/>\n</Players>", true},
      {"two checksums: the last counts",
       "<Players>\n" + annLines + "    <Checksum Value=\"" + Sum(ann) + "\"/>\n    <Checksum Value=\"7\"/>\n</Players>",
       true},
      {"a checksum without a value changes nothing",
       "<Players>\n" + annLines + "    <Checksum Value=\"" + Sum(ann) + "\"/>\n    <Checksum/>\n</Players>", false},
      {"no checksum expects -1", "<Players>\n" + annLines + "</Players>", true},
      {"no section", "<Players>\n    <Checksum Value=\"234\"/>\n</Players>", true},
      {"a parse error", "<Players>\n" + annLines + "    <Checksum Value=\"" + Sum(ann) + "\"/>\n", true},
      {"an empty file", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Damaged(c.file), c.damaged);
  }
}

TEST_F(SectionTest, WithoutChecksumOnlyASectionSummingToMinusOneIsIntact) {
  // High bytes in a value bring the section's sum down to exactly -1.
  const auto sectionOf = [](const std::string& name) { return "<Profiles Name=\"" + name + "\"/>"; };
  // The loop first adds 0x80 bytes, each counting -128, as long as one more would still leave the
  // sum at -1 or above.
  std::string name;
  while (gametest::SignedByteSum(sectionOf(name + '\x80')) >= -1) name += '\x80';
  // This then tries each high byte for one that lands the sum exactly on -1. For example, a sum of
  // 40 is met by 0xd7, which counts -41.
  for (int byte = 0x80; byte <= 0xff && gametest::SignedByteSum(sectionOf(name)) != -1; ++byte) {
    if (gametest::SignedByteSum(sectionOf(name + static_cast<char>(byte))) == -1) name += static_cast<char>(byte);
  }
  // If no single byte closed the gap, the checks below would prove nothing.
  ASSERT_EQ(gametest::SignedByteSum(sectionOf(name)), -1);
  EXPECT_FALSE(Damaged("<Players>\n    " + sectionOf(name) + "\n</Players>"));
  // One more -128 byte moves the sum off -1, and a section with no Checksum must then be damaged.
  EXPECT_TRUE(Damaged("<Players>\n    " + sectionOf(name + '\x80') + "\n</Players>"));
}

}  // namespace
