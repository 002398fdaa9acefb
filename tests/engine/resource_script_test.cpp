// Resource scripts and the resource manager: the tokenizer, the grammar with
// inheritance, includes and error reports, and creating, precaching and
// purging resources.
//
// The scripts under data/res/ are copied into the engine's folder as "res\",
// so their file names read as they would in the game.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/kite_animation.h"
#include "engine/kite_distort.h"
#include "engine/kite_font.h"
#include "engine/kite_particle.h"
#include "engine/kite_resource_manager.h"
#include "engine/kite_resource_script.h"
#include "engine/kite_sprite.h"
#include "engine/kite_strings.h"
#include "file_fixture.h"

namespace {

// ---- the tokenizer ----

struct Token {
  // One of the TOKEN_* codes the reader returns.
  int code;
  std::string text;
  // 1-based line on which the token was read; compared too, so line counting is tested.
  int line;

  bool operator==(const Token& other) const {
    return code == other.code && text == other.text && line == other.line;
  }
};

// Google Test finds this overload by argument-dependent lookup and uses it to print tokens in
// failure messages.
void PrintTo(const Token& token, std::ostream* out) {
  *out << "{" << token.code << ", \"" << token.text << "\", line " << token.line << "}";
}

// Every token of the text up to the end. The text sits in a buffer of
// exactly its size, so any read past its end shows up under the address
// sanitizer.
std::vector<Token> Tokenize(const std::string& text) {
  // Size + 1 leaves the terminator as the last readable byte; a std::string's spare capacity could
  // hide a read past it.
  std::unique_ptr<char[]> exact(new char[text.size() + 1]);
  std::memcpy(exact.get(), text.c_str(), text.size() + 1);
  ResScriptReader in("test.res", exact.get());
  std::vector<Token> tokens;
  while (in.Next() != TOKEN_END) tokens.push_back({in.Token(), in.Text(), in.Line()});
  EXPECT_EQ(in.Next(), TOKEN_END) << "the end of the text stays the end";
  return tokens;
}

TEST(ResScriptReaderTest, SplitsTextIntoKeywordsNumbersAndTexts) {
  const std::vector<Token> expected = {
      {TOKEN_SIZE, "size", 1},        {TOKEN_EQUALS, "=", 1},    {TOKEN_NUMBER, "10", 1},
      {TOKEN_COMMA, ",", 1},          {TOKEN_NUMBER, "-2.5", 1}, {TOKEN_TEXT, "sizeBig", 2},
      {TOKEN_TEXT, "a b;c", 2},       {TOKEN_TEXT, "80FFFFFF", 3}, {TOKEN_TEXT, "FF00AA00", 3},
      {TOKEN_TEXT, "8A8A8A8A", 3},    {TOKEN_BOOL, "true", 4},   {TOKEN_TEXT, "falsey", 4},
      {TOKEN_OPEN, "{", 4},           {TOKEN_CLOSE, "}", 4},     {TOKEN_COLON, ":", 4},
      {TOKEN_SPRITE, "Sprite", 5},    {TOKEN_SPRITE_PARAM, "sprite", 5}, {TOKEN_TEXT, "data\\x.png", 6},
  };
  EXPECT_EQ(Tokenize("size=10,-2.5 ; a comment\r\n"
                     "sizeBig \"a b;c\"\n"
                     "\t80FFFFFF FF00AA00 8A8A8A8A\n"
                     "true falsey{}:\n"
                     "Sprite sprite\n"
                     "data\\x.png"),
            expected);
}

// Names that begin with a keyword are names; a keyword still ends where a
// word does: at a blank, a sign or a comment.
TEST(ResScriptReaderTest, KeywordsMatchWholeWordsOnly) {
  const std::vector<Token> expected = {
      {TOKEN_SPRITE, "Sprite", 1},   {TOKEN_TEXT, "MusicNote", 1}, {TOKEN_OPEN, "{", 1},
      {TOKEN_TEXT, "Font_2", 1},     {TOKEN_TEXT, "Textures", 1},  {TOKEN_TEXT, "rectangle", 1},
      {TOKEN_TEXT, "Music.ogg", 1},  {TOKEN_MUSIC, "Music", 2},    {TOKEN_OPEN, "{", 2},
      {TOKEN_FILENAME, "filename", 2}, {TOKEN_EQUALS, "=", 2},     {TOKEN_BOOL, "true", 2},
      {TOKEN_CLOSE, "}", 3},
  };
  EXPECT_EQ(Tokenize("Sprite MusicNote{ Font_2 Textures rectangle Music.ogg\n"
                     "Music{filename=true;comment\n}"),
            expected);
}

TEST(ResScriptReaderTest, QuotedStringLeftOpenEndsAtTheEndOfTheText) {
  const std::vector<Token> expected = {{TOKEN_FILENAME, "filename", 1},
                                       {TOKEN_EQUALS, "=", 1},
                                       {TOKEN_TEXT, "data\\never closed", 1}};
  // The backslash inside quotes is kept as it is, not read as an escape.
  EXPECT_EQ(Tokenize("filename = \"data\\never closed"), expected);
}

TEST(ResScriptReaderTest, QuotedStringEndsAtItsLineAndTheLineStillCounts) {
  const std::vector<Token> expected = {{TOKEN_TEXT, "open", 1}, {TOKEN_RECT, "rect", 2}};
  EXPECT_EQ(Tokenize("\"open\nrect"), expected);
}

TEST(ResScriptReaderTest, LongTokensAreCutWithoutSpillingIntoTheNextOne) {
  // 300 characters, more than a token holds.
  const std::string longWord(300, 'x');
  const std::vector<Token> tokens = Tokenize(longWord + " {");
  ASSERT_EQ(tokens.size(), 2u);
  // Kept to 127 characters; the other 173 are dropped rather than read as a second token, so the
  // brace follows directly.
  EXPECT_EQ(tokens[0].text, std::string(127, 'x'));
  EXPECT_EQ(tokens[1].code, TOKEN_OPEN);
}

// Reads the value of "name = value" with the reader's value rules.
template <class Read>
auto ValueOf(const char* text, Read read) {
  ResScriptReader in("test.res", text);
  // Next consumes only the name; each Read function steps over the separator itself before reading
  // the value.
  in.Next();
  return read(in);
}

TEST(ResScriptReaderTest, ColoursAreHexadecimalWithoutPrefix) {
  struct Case {
    const char* text;
    std::uint32_t color;
  };
  // "ff" reads as 0xFF: fewer than eight digits are neither padded with F nor shifted.
  const Case cases[] = {
      {"color = 80FFFFFF", 0x80FFFFFF},  // digits, then letters
      {"color = FF102030", 0xFF102030},  // a letter, then digits
      {"color = 8A8A8A8A", 0x8A8A8A8A},  // digits and letters mixed
      {"color = ff", 0xFF},
      {"color = FFFFFFGG", 0xFFFFFFFF},  // a non-hexadecimal character counts as F
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ValueOf(c.text, [](ResScriptReader& in) { return in.ReadColor(); }), c.color)
        << c.text;
  }
}

TEST(ResScriptReaderTest, NumbersAndBooleansReadTheirLeadingPart) {
  auto readInt = [](ResScriptReader& in) { return in.ReadInt(); };
  auto readFloat = [](ResScriptReader& in) { return in.ReadFloat(); };
  auto readBool = [](ResScriptReader& in) { return in.ReadBool(); };
  EXPECT_EQ(ValueOf("frames = 12", readInt), 12);
  EXPECT_EQ(ValueOf("frames , 12.9", readInt), 12);  // any separator is skipped
  // A number too large for int is expected to be clamped to INT_MAX, 2147483647.
  EXPECT_EQ(ValueOf("frames = 99999999999", readInt), 2147483647);
  EXPECT_FLOAT_EQ(ValueOf("fps = -2.5", readFloat), -2.5f);
  EXPECT_TRUE(ValueOf("mipmap = true", readBool));
  // Booleans match case-insensitively and may be quoted; any other word, 1 included, reads as
  // false.
  EXPECT_TRUE(ValueOf("mipmap = \"True\"", readBool));
  EXPECT_FALSE(ValueOf("mipmap = false", readBool));
  EXPECT_FALSE(ValueOf("mipmap = 1", readBool));
}

// ---- the manager ----

class ResourceManagerTest : public enginetest::LoggedEngineTest {
 protected:
  void SetUp() override {
    LoggedEngineTest::SetUp();
    // Without copy_options::recursive, std::filesystem::copy copies only the files directly under
    // data/res, not its subfolders.
    std::filesystem::copy(QB_ENGINE_TEST_DATA "/res", tempDir + "/res");
  }

  // The log lines that start with the prefix, in order.
  std::vector<std::string> LogLines(const std::string& prefix) const {
    std::vector<std::string> lines;
    std::istringstream log(ReadLog());
    for (std::string line; std::getline(log, line);) {
      // compare(0, n, prefix) is 0 only when the line begins with the whole prefix, so a line
      // shorter than the prefix is skipped.
      if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
    }
    return lines;
  }

  // Whether textures can be loaded in this build (they cannot until the
  // engine has a render device behind it).
  bool TexturesLoad() {
    // The probe is freed at once; only whether the load succeeds matters.
    kiteTexture probe = engine->Texture_Load(QB_ENGINE_TEST_DATA "/strip256.png");
    if (!probe) return false;
    engine->Texture_Free(probe);
    return true;
  }
};

std::string Number(float value) {
  char text[32];
  // %g gives the shortest form, so 1.0 prints as "1" and 24.5 as "24.5", as in the expected dumps.
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

std::string Hex(std::uint32_t value) {
  char text[16];
  // Eight upper-case digits, zero-padded: 0xFF prints as "000000FF".
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

// Blend, colour and z, printed for every description that carries a look.
std::string Look(const ResLook& look) {
  return " blend=" + std::to_string(look.blend) + " color=" + Hex(look.color) +
         " z=" + Number(look.z);
}

// One line per description: its kind, name, group and every parameter.
std::string Describe(int kind, const ResDesc& desc) {
  // Indexed by kind, so the names must stay in the order of the RESKIND_* values, from
  // RESKIND_SCRIPT up to RESKIND_COUNT - 1.
  static const char* const kKindNames[RESKIND_COUNT] = {
      "Script", "Resource", "Texture", "Sound",    "Music",      "Stream",     "Target",
      "Sprite", "Animation", "Font",  "Particle", "Distortion", "StringTable"};
  std::string line = std::string(kKindNames[kind]) + " " + desc.name +
                     " group=" + std::to_string(desc.resgroup);
  // Each dynamic_cast picks one layer of the description's class; file-backed ones print their
  // file first.
  if (auto* file = dynamic_cast<const RFileDesc*>(&desc)) line += " file=" + file->filename;
  // Texture, music, target, font and particle are exclusive, so one else-if chain covers them.
  if (auto* texture = dynamic_cast<const RTexture*>(&desc)) {
    line += " mipmap=" + std::to_string(texture->mipmap);
  } else if (auto* music = dynamic_cast<const RMusic*>(&desc)) {
    line += " amplify=" + std::to_string(music->amplify);
  } else if (auto* target = dynamic_cast<const RTarget*>(&desc)) {
    line += " size=" + std::to_string(target->width) + "x" + std::to_string(target->height) +
            " zbuffer=" + std::to_string(target->zbuffer);
  } else if (auto* font = dynamic_cast<const RFont*>(&desc)) {
    line += " mipmap=" + std::to_string(font->mipmap) + Look(font->look) + " scale=" +
            Number(font->scale) + " proportion=" + Number(font->proportion) + " rotation=" +
            Number(font->rotation) + " tracking=" + Number(font->tracking) + " spacing=" +
            Number(font->spacing);
  } else if (auto* particle = dynamic_cast<const RParticle*>(&desc)) {
    line += " sprite=" + particle->sprite;
  }
  // Separate ifs, because an animation is also a sprite and a textured description, and a
  // distortion is textured but not a sprite: the dump lines show each layer in that order.
  if (auto* textured = dynamic_cast<const RTexturedDesc*>(&desc)) {
    line += " texture=" + textured->texture + " rect=" + Number(textured->tx) + "," +
            Number(textured->ty) + "," + Number(textured->w) + "," + Number(textured->h) +
            Look(textured->look);
  }
  if (auto* sprite = dynamic_cast<const RSprite*>(&desc)) {
    line += " hotspot=" + Number(sprite->hotX) + "," + Number(sprite->hotY) +
            " flip=" + std::to_string(sprite->flipX) + "," + std::to_string(sprite->flipY);
  }
  if (auto* animation = dynamic_cast<const RAnimation*>(&desc)) {
    line += " frames=" + std::to_string(animation->frames) + " fps=" + Number(animation->fps) +
            " mode=" + std::to_string(animation->mode);
  } else if (auto* mesh = dynamic_cast<const RDistort*>(&desc)) {
    line += " mesh=" + std::to_string(mesh->columns) + "x" + std::to_string(mesh->rows);
  }
  return line + "\n";
}

// Every description of every kind, lists in order, newest first.
std::string Dump(const kiteResourceManager& manager) {
  std::string dump;
  // Kinds in numeric order; within a kind the list runs newest first, so each kind's last declared
  // description prints on top.
  for (int kind = RESKIND_SCRIPT; kind < RESKIND_COUNT; ++kind) {
    for (const ResDesc* desc = manager.FirstDesc(kind); desc; desc = desc->next)
      dump += Describe(kind, *desc);
  }
  return dump;
}

TEST_F(ResourceManagerTest, ScriptDeclaresEveryKindWithInheritanceAndDefaults) {
  // Constructing the manager parses the script and every script it includes.
  kiteResourceManager manager("res\\all_kinds.res");
  // The plain* lines show the defaults each kind starts from when its block sets nothing, e.g.
  // blend 2, colour FFFFFFFF and z 0.5 for sprites.
  EXPECT_EQ(Dump(manager),
            "Resource plainResource group=0 file=\n"
            "Resource blob group=3 file=res\\blob.bin\n"
            "Texture plainTexture group=0 file= mipmap=0\n"
            "Texture hero group=1 file=res\\hero.png mipmap=1\n"
            "Sound plainSound group=0 file=\n"
            "Sound click group=2 file=res\\click.wav\n"
            "Music plainMusic group=0 file= amplify=50\n"
            "Music theme group=0 file=res\\theme.mod amplify=80\n"
            "Stream plainStream group=0 file=\n"
            "Stream voice group=0 file=res\\voice.ogg\n"
            "Target plainTarget group=0 size=256x256 zbuffer=0\n"
            "Target canvas group=0 size=512x128 zbuffer=1\n"
            "Sprite plainSprite group=0 texture= rect=0,0,0,0 blend=2 color=FFFFFFFF z=0.5"
            " hotspot=0,0 flip=0,0\n"
            // Inherits everything, the group too, and overrides only the rectangle.
            "Sprite heroWide group=1 texture=hero rect=0,0,64,40 blend=7 color=80FFFFFF z=0.25"
            " hotspot=15,20 flip=1,0\n"
            // The second "hero" sprite was skipped with all its parameters.
            "Sprite hero group=1 texture=hero rect=10,20,30,40 blend=7 color=80FFFFFF z=0.25"
            " hotspot=15,20 flip=1,0\n"
            "Animation plainAnimation group=0 texture= rect=0,0,0,0 blend=2 color=FFFFFFFF z=0.5"
            " hotspot=0,0 flip=0,0 frames=1 fps=12 mode=4\n"
            "Animation walk group=0 texture=hero rect=0,64,32,32 blend=0 color=FFFFFFFF z=0.5"
            " hotspot=0,0 flip=0,0 frames=8 fps=24.5 mode=3\n"
            "Font plainFont group=0 file= mipmap=0 blend=2 color=FFFFFFFF z=0.5 scale=1"
            " proportion=1 rotation=0 tracking=0 spacing=1\n"
            "Font title group=0 file=res\\title.fnt mipmap=1 blend=3 color=FF102030 z=0.1 scale=2"
            " proportion=0.75 rotation=0.5 tracking=1.5 spacing=1.25\n"
            "Particle plainParticle group=0 file= sprite=\n"
            "Particle sparks group=0 file=res\\sparks.psi sprite=hero\n"
            "Distortion plainDistortion group=0 texture= rect=0,0,0,0 blend=2 color=FFFFFFFF"
            " z=0.5 mesh=2x2\n"
            "Distortion water group=0 texture=hero rect=0,0,128,64 blend=2 color=7F00FF00 z=0.75"
            " mesh=8x4\n"
            "StringTable plainStrings group=0 file=\n"
            "StringTable texts group=4 file=res\\texts.txt\n");
  // A duplicate is reported with the script's name and line; only log lines that begin with the
  // script folder are compared.
  EXPECT_EQ(LogLines("res\\"),
            std::vector<std::string>{"res\\all_kinds.res, line 21: Resource 'hero' of the same "
                                     "type already has been defined."});
}

TEST_F(ResourceManagerTest, CreatedObjectsCarryTheirDescriptionsParameters) {
  kiteResourceManager manager("res\\all_kinds.res");

  // The texture file is missing: the sprite is still made, without a texture.
  kiteSprite* hero = manager.GetSprite("hero");
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(hero, manager.GetSprite("hero"));
  // The texture file is missing, so the handle is 0.
  EXPECT_EQ(hero->GetTexture(), 0u);
  float x, y, w, h;
  hero->GetTextureRect(&x, &y, &w, &h);
  EXPECT_EQ(std::vector<float>({x, y, w, h}), std::vector<float>({10, 20, 30, 40}));
  // The script sets one colour and one z, which are expected at every index; indices 3 and 2 are
  // checked.
  EXPECT_EQ(hero->GetColor(3), 0x80FFFFFFu);
  EXPECT_FLOAT_EQ(hero->GetZ(2), 0.25f);
  EXPECT_EQ(hero->GetBlendMode(), 7);
  hero->GetHotSpot(&x, &y);
  EXPECT_EQ(std::vector<float>({x, y}), std::vector<float>({15, 20}));
  bool flipX, flipY;
  hero->GetFlip(&flipX, &flipY);
  EXPECT_TRUE(flipX);
  EXPECT_FALSE(flipY);

  // Reversed: placed on its last frame.
  kiteAnimation* walk = manager.GetAnimation("walk");
  ASSERT_NE(walk, nullptr);
  // The dump shows mode=3 for walk, the two flags together.
  EXPECT_EQ(walk->GetMode(), KITEANIM_REV | KITEANIM_PINGPONG);
  EXPECT_EQ(walk->GetFrames(), 8);
  // Frames count from 0, so the last of 8 frames is 7.
  EXPECT_EQ(walk->GetFrame(), 7);
  EXPECT_FLOAT_EQ(walk->GetSpeed(), 24.5f);

  kiteFont* title = manager.GetFont("title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->GetColor(), 0xFF102030u);
  EXPECT_EQ(title->GetBlendMode(), 3);
  EXPECT_FLOAT_EQ(title->GetScale(), 2);
  EXPECT_FLOAT_EQ(title->GetProportion(), 0.75f);
  EXPECT_FLOAT_EQ(title->GetRotation(), 0.5f);
  EXPECT_FLOAT_EQ(title->GetTracking(), 1.5f);
  EXPECT_FLOAT_EQ(title->GetSpacing(), 1.25f);

  kiteParticleSystem* sparks = manager.GetParticleSystem("sparks");
  ASSERT_NE(sparks, nullptr);
  // The particle system holds the same sprite object the manager already created, not a second
  // one.
  EXPECT_EQ(sparks->info.sprite, hero);

  kiteDistortionMesh* water = manager.GetDistortionMesh("water");
  ASSERT_NE(water, nullptr);
  EXPECT_EQ(water->GetColumns(), 8);
  EXPECT_EQ(water->GetRows(), 4);
  EXPECT_EQ(water->GetBlendMode(), BLEND_ALPHABLEND);
  // Indices 7 and 3 are the last column and the last row of the 8x4 mesh, counting from 0.
  EXPECT_EQ(water->GetColor(7, 3), 0x7F00FF00u);
  EXPECT_FLOAT_EQ(water->GetZ(3, 2), 0.75f);
  water->GetTextureRect(&x, &y, &w, &h);
  EXPECT_EQ(std::vector<float>({x, y, w, h}), std::vector<float>({0, 0, 128, 64}));

  kiteStringTable* texts = manager.GetStringTable("texts");
  ASSERT_NE(texts, nullptr);
  // The text is read from res\texts.txt, the table's file.
  EXPECT_STREQ(texts->GetString("greeting"), "hello");

  EXPECT_NE(manager.GetResource("blob"), nullptr);
  EXPECT_EQ(manager.GetSprite("nobody"), nullptr);
  EXPECT_EQ(manager.GetAnimation("hero"), nullptr);  // a name belongs to its kind
  // A null name is expected to give null, not to fail.
  EXPECT_EQ(manager.GetDistortionMesh(nullptr), nullptr);
}

TEST_F(ResourceManagerTest, ScriptErrorsAreLoggedWithTheirLineAndParsingGoesOn) {
  kiteResourceManager manager("res\\errors.res");
  // Ten messages in line order: parsing goes on after each error, including errors in included
  // scripts and at the end of the text.
  EXPECT_EQ(LogLines("res\\errors.res"),
            (std::vector<std::string>{
                "res\\errors.res, line 2: Script 'res\\missing.res' not found.",
                "res\\errors.res, line 3: Script 'res\\errors.res' already has been parsed.",
                "res\\errors.res, line 4: Unrecognized resource specificator 'Bogus'.",
                "res\\errors.res, line 5: Base resource 'nobody' is not defined.",
                "res\\errors.res, line 6: Illegal resource syntax, 'rect' found; '{' expected.",
                "res\\errors.res, line 7: Unsupported resource parameter 'mipmap'.",
                "res\\errors.res, line 8: Unsupported value 'LOOP'.",
                "res\\errors.res, line 10: '}' missed, 'Texture' encountered.",
                "res\\errors.res, line 11: Resource 'afterOpen' of the same type already has "
                "been defined.",
                "res\\errors.res, line 13: '}' missed, '<EOF>' encountered.",
            }));

  // An empty vector means no description was registered under the name.
  auto rect = [&](const char* name) {
    auto* sprite = static_cast<const RSprite*>(manager.FindDesc(RESKIND_SPRITE, name));
    return sprite ? std::vector<float>{sprite->tx, sprite->ty, sprite->w, sprite->h}
                  : std::vector<float>{};
  };
  EXPECT_EQ(rect("orphan"), std::vector<float>({1, 2, 3, 4}));  // defaults, then its own
  // A block with a syntax error before its '{' is not registered at all.
  EXPECT_EQ(rect("broken"), std::vector<float>{});
  // The unsupported parameter is skipped; the parameters around it are kept.
  EXPECT_EQ(rect("wrongParam"), std::vector<float>({5, 6, 7, 8}));
  // A block left without its '}' keeps what it read up to the next declaration.
  EXPECT_EQ(rect("open"), std::vector<float>({9, 9, 9, 9}));
  auto* flags = static_cast<const RSprite*>(manager.FindDesc(RESKIND_SPRITE, "wrongFlag"));
  ASSERT_NE(flags, nullptr);
  // A blend list with an unsupported word keeps the words it knows.
  EXPECT_EQ(flags->look.blend, BLEND_ALPHABLEND | BLEND_COLORADD | BLEND_ZWRITE);
  auto* afterOpen = static_cast<const RTexture*>(manager.FindDesc(RESKIND_TEXTURE, "afterOpen"));
  ASSERT_NE(afterOpen, nullptr);
  EXPECT_EQ(afterOpen->filename, "a.png");
  EXPECT_NE(manager.FindDesc(RESKIND_TEXTURE, "last"), nullptr);
  EXPECT_EQ(manager.FirstDesc(RESKIND_SCRIPT), nullptr) << "script records are dropped";
}

TEST_F(ResourceManagerTest, MissingTopLevelScriptLeavesTheManagerEmpty) {
  kiteResourceManager manager("res\\nothing.res");
  // The top-level script has no position yet, so its message has no file and line in front.
  EXPECT_EQ(LogLines("Script "), std::vector<std::string>{"Script 'res\\nothing.res' not found."});
  EXPECT_EQ(Dump(manager), "");
}

TEST_F(ResourceManagerTest, QuotedStringLeftOpenAtTheEndOfAScriptEndsTheLastBlock) {
  // The script ends inside a quoted string with no line end after it.
  WriteFile("open.res", "Texture last { filename = \"res\\last.png");
  kiteResourceManager manager("open.res");
  auto* last = static_cast<const RTexture*>(manager.FindDesc(RESKIND_TEXTURE, "last"));
  ASSERT_NE(last, nullptr);
  // The string runs to the end of the text, and the block is still registered.
  EXPECT_EQ(last->filename, "res\\last.png");
  EXPECT_EQ(LogLines("open.res"),
            std::vector<std::string>{"open.res, line 1: '}' missed, '<EOF>' encountered."});
}

TEST_F(ResourceManagerTest, IncludeCycleEndsAndEachScriptIsParsedOnce) {
  kiteResourceManager manager("res\\cycle_a.res");
  // The cycle closes on another spelling of the first script's name.
  EXPECT_EQ(LogLines("res\\"),
            std::vector<std::string>{
                "res\\cycle_b.res, line 1: Script 'RES/CYCLE_A.RES' already has been parsed."});
  // Each resource appears once: neither script was parsed a second time.
  EXPECT_EQ(Dump(manager),
            "Resource fromB group=0 file=res\\blob.bin\n"
            "Resource fromA group=0 file=res\\blob.bin\n");
}

TEST_F(ResourceManagerTest, ChangingTheScriptForgetsEveryDescription) {
  kiteResourceManager manager("res\\cycle_a.res");
  ASSERT_NE(manager.GetResource("fromA"), nullptr);
  // ChangeScript drops every description, then parses the new script.
  manager.ChangeScript("res\\precache.res");
  EXPECT_EQ(manager.FindDesc(RESKIND_RESOURCE, "fromA"), nullptr);
  EXPECT_NE(manager.FindDesc(RESKIND_RESOURCE, "other"), nullptr);
}

TEST_F(ResourceManagerTest, PrecacheStopsAtTheFirstFailureAndPurgeFreesTheGroup) {
  kiteResourceManager manager("res\\precache.res");
  // FindDesc is dereferenced unchecked, so each name used here must be declared in precache.res.
  auto handle = [&](int kind, const char* name) { return manager.FindDesc(kind, name)->handle; };

  // False: one resource of group 1 failed.
  EXPECT_FALSE(manager.Precache(1));
  EXPECT_NE(handle(RESKIND_RESOURCE, "first"), 0u);
  EXPECT_EQ(handle(RESKIND_TEXTURE, "broken"), 0u);
  // Kinds after the failed texture were not created.
  EXPECT_EQ(handle(RESKIND_SPRITE, "later"), 0u);
  EXPECT_EQ(handle(RESKIND_STRINGTABLE, "texts"), 0u);
  EXPECT_EQ(handle(RESKIND_RESOURCE, "other"), 0u) << "another group";

  // True: every resource of group 2 was created.
  EXPECT_TRUE(manager.Precache(2));
  EXPECT_NE(handle(RESKIND_RESOURCE, "other"), 0u);
  EXPECT_NE(handle(RESKIND_STRINGTABLE, "otherTexts"), 0u);

  // Purge(1) frees group 1 only; group 2 keeps its handles.
  manager.Purge(1);
  EXPECT_EQ(handle(RESKIND_RESOURCE, "first"), 0u);
  EXPECT_NE(handle(RESKIND_RESOURCE, "other"), 0u);
  // A purged resource is made again on request.
  EXPECT_NE(manager.GetResource("first"), nullptr);
  // Group 0 purges every group: the group 2 resources are freed too.
  manager.Purge(0);
  EXPECT_EQ(handle(RESKIND_RESOURCE, "other"), 0u);
  EXPECT_EQ(handle(RESKIND_STRINGTABLE, "otherTexts"), 0u);
}

TEST_F(ResourceManagerTest, FileRequestedByPlainNameIsLoadedOnceAndRegistered) {
  kiteResourceManager manager;
  // A name with no description is loaded as a file and registered under that name with group 7.
  void* blob = manager.GetResource("res\\blob.bin", 7);
  ASSERT_NE(blob, nullptr);
  // The second request finds the registered description, so the same pointer comes back without a
  // group.
  EXPECT_EQ(manager.GetResource("res\\blob.bin"), blob);
  EXPECT_EQ(Dump(manager), "Resource res\\blob.bin group=7 file=res\\blob.bin\n");

  // A file that cannot be loaded is not registered and is tried again later.
  EXPECT_EQ(manager.GetResource("res\\nothing.bin"), nullptr);
  EXPECT_EQ(manager.FindDesc(RESKIND_RESOURCE, "res\\nothing.bin"), nullptr);
}

TEST_F(ResourceManagerTest, TextureRequestedByPlainNameIsLoadedOnceAndRegistered) {
  Initiate();
  std::filesystem::copy_file(QB_ENGINE_TEST_DATA "/strip256.png", tempDir + "/res/strip.png");
  kiteResourceManager manager;
  const kiteTexture strip = manager.GetTexture("res\\strip.png", 3);
  // Probed after the request, because the test's expectations depend on whether a render device
  // exists.
  if (!TexturesLoad()) {
    // Without a render device nothing loads, so nothing is registered.
    EXPECT_EQ(strip, 0u);
    // A failed load leaves no description behind.
    EXPECT_EQ(Dump(manager), "");
    return;
  }
  ASSERT_NE(strip, 0u);
  // A second load would give another texture object.
  EXPECT_EQ(manager.GetTexture("res\\strip.png"), strip);
  EXPECT_EQ(Dump(manager), "Texture res\\strip.png group=3 file=res\\strip.png mipmap=0\n");
}

TEST_F(ResourceManagerTest, SpriteTakesItsTextureFromTheScriptOrAFile) {
  Initiate();
  std::filesystem::copy_file(QB_ENGINE_TEST_DATA "/strip256.png", tempDir + "/res/strip.png");
  // One sprite names a Texture description, the other a file name with no description.
  WriteFile("sprites.res",
            "Texture strip { filename = \"res\\strip.png\" }\n"
            "Sprite byName { texture = strip rect = 0, 0, 64, 64 resgroup = 2 }\n"
            "Sprite byFile { texture = \"res\\strip.png\" rect = 64, 0, 64, 64 resgroup = 2 }\n");
  kiteResourceManager manager("sprites.res");
  kiteSprite* byName = manager.GetSprite("byName");
  kiteSprite* byFile = manager.GetSprite("byFile");
  ASSERT_NE(byName, nullptr);
  ASSERT_NE(byFile, nullptr);
  // A name is resolved first as a Texture description; the file name falls back to loading the
  // file.
  EXPECT_EQ(byName->GetTexture(), manager.GetTexture("strip"));
  EXPECT_EQ(byFile->GetTexture(), manager.GetTexture("res\\strip.png"));
  // Without a render device both textures are 0 and the checks above hold trivially, so the rest
  // is skipped.
  if (!TexturesLoad()) return;
  EXPECT_NE(byName->GetTexture(), 0u);
  // The file named by a sprite is registered with the sprite's group.
  const ResDesc* registered = manager.FindDesc(RESKIND_TEXTURE, "res\\strip.png");
  ASSERT_NE(registered, nullptr);
  // A texture loaded for a sprite is registered with the sprite's group, 2, not the default.
  EXPECT_EQ(registered->resgroup, 2);
}

}  // namespace
