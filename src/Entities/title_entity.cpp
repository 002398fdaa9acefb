/*
 * Builds an animated title with one letter entity per character, placed by measured font widths
 * around kRowOffset. Each letter gets an animation effector whose keys come from a numbered style
 * and start kLetterDelay after the previous letter. Letters and effectors go to the current entity
 * manager, and the letter sound plays once per call.
 */
#include "Entities/title_entity.h"

#include <algorithm>

#include "App/resource_manager.h"
#include "engine/kite_font.h"
#include "framework/animation_effector.h"
#include "framework/audio_manager.h"
#include "framework/engine.h"
#include "framework/entity_manager.h"

using ROZOFramework::CAnimationEffector;
using ROZOFramework::CEntityManager;

namespace {

// Each letter starts this much later than the one before it.
constexpr float kLetterDelay = 0.05f;
// The left edge of the row is this far right of the centre line's left.
constexpr float kRowOffset = 20.0f;

kiteFont* CachedFont(const std::string& fontFile) {
  CResourceManager::FontHandle font = CResourceManager::GetInstance()->GetFont(fontFile, true);
  // An empty handle gives null, so callers skip drawing and measure widths as 0.
  return font.IsEmpty() ? nullptr : font.GetValue();
}

// Sets the keys of one letter's animation; the end time of the animation,
// or 0 for a style without keys.
float SetStyleKeys(CAnimationEffector& effector, int style, float t, float x) {
  using Key = CAnimationEffector::KeyType;
  // Sets each (time, value) pair in order for one key type.
  const auto keys = [&effector](Key type, std::initializer_list<std::pair<float, float>> list) {
    for (const auto& [time, value] : list) effector.SetKey(type, time, value);
  };
  switch (style) {
    case 0:
      // Style 0 fades in by the letter's start and drops from y -180 to 0. It then bounces to -15
      // and -8, holds, and fades out 4.3 s after its start.
      keys(CAnimationEffector::kKeyOpacity, {{0, 0}, {t, 1}, {t + 4.0f, 1}, {t + 4.3f, 0}});
      keys(CAnimationEffector::kKeyX, {{0, x}});
      keys(CAnimationEffector::kKeyY, {{0, -180},
                                       {t + 0.4f, 0},
                                       {t + 0.8f, -15},
                                       {t + 1.2f, 0},
                                       {t + 1.6f, -8},
                                       {t + 2.0f, 0}});
      return t + 4.3f;
    case 1:
      // Style 1 pops in with a brief overshoot to scale 1.3 and a small jitter of position, and
      // fades out 2.5 s after the letter's start.
      keys(CAnimationEffector::kKeyOpacity, {{0, 0}, {t, 1}, {t + 2.2f, 1}, {t + 2.5f, 0}});
      keys(CAnimationEffector::kKeyX, {{0, x}, {t + 0.1f, x - 3}, {t + 0.2f, x}});
      keys(CAnimationEffector::kKeyY, {{0, 0}, {t + 0.1f, 3}, {t + 0.2f, 0}});
      keys(CAnimationEffector::kKeyScale, {{0, 0}, {t + 0.1f, 1.3f}, {t + 0.2f, 1.0f}});
      return t + 2.5f;
    case 2:
      // Style 2 stays hidden until the letter's start, then fades in over 0.2 s.
      keys(CAnimationEffector::kKeyOpacity, {{0, 0}, {t, 0}, {t + 0.2f, 1}, {t + 2.5f, 1}, {t + 2.8f, 0}});
      return t + 2.8f;
    default:
      return 0;
  }
}

}  // namespace

CLetterEntity::CLetterEntity(char character, std::string fontFile)
    : m_character(character), m_fontFile(std::move(fontFile)) {}

void CLetterEntity::Render() {
  kiteFont* font = CachedFont(m_fontFile);
  if (!font) return;
  const float savedScale = font->GetScale();
  const std::uint32_t savedColor = font->GetColor();
  const ScreenTransform screen = GetScrTransform();
  font->SetScale(std::max(screen.scaleX, screen.scaleY));
  // Alpha is the font colour's top byte times the opacity: 255 at opacity 0.5 gives 127.
  const float alpha = static_cast<float>(savedColor >> 24) * GetScrOpacity();
  font->SetColor(static_cast<std::uint32_t>(alpha) << 24 | (savedColor & 0x00FFFFFFu));
  // The character is drawn as it is, never read as a format.
  const char text[2] = {m_character, '\0'};
  font->Render(screen.x, screen.y, KITETEXT_LEFT, text);
  font->SetScale(savedScale);
  font->SetColor(savedColor);
}

float CTitleEntity::SetText(const std::string& text, const std::string& fontFile, int style) {
  kiteFont* font = CachedFont(fontFile);
  // The row starts half its width left of kRowOffset, so a 200-pixel row begins at x -80.
  float x = kRowOffset - (font ? font->GetStringWidth(text.c_str()) : 0) / 2;
  if (ROZOFramework::CEngine* engine = ROZOFramework::g_pEngine) {
    if (ROZOFramework::CAudioManager* audio = engine->GetAudioManager()) audio->PlaySound(kLetterSound, false);
  }
  CEntityManager* manager = CEntityManager::GetCurrent();
  float end = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto* letter = new CLetterEntity(text[i], fontFile);
    m_letters.push_back(letter);
    letter->AttachTo(this);
    letter->SetXY(x, 0);
    letter->SetScale(1.0f);
    if (manager) manager->AddEntity(letter);
    const float t = kLetterDelay * static_cast<float>(i);
    auto* effector = new CAnimationEffector;
    effector->AttachTo(letter);
    effector->SetMode(0);
    // Only the last letter's end time is kept. Each style's end grows with t, so that is the
    // latest end time.
    end = SetStyleKeys(*effector, style, t, x);
    effector->Play();
    if (manager) manager->AddEntity(effector);
    const char character[2] = {text[i], '\0'};
    x += font ? font->GetStringWidth(character) : 0;
  }
  return end;
}
