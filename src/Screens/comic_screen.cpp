#include "Screens/comic_screen.h"

#include <cstdint>
#include <stdexcept>

#include "App/localized_strings.h"
#include "App/resource_manager.h"
#include "Entities/entity_ownership.h"
#include "Entities/number_text.h"
#include "Entities/sprite_ex_entity.h"
#include "Entities/text_entity.h"
#include "Screens/screen_sound.h"
#include "engine/kite.h"
#include "engine/kite_live_id.h"
#include "engine/kite_resource_manager.h"
#include "engine/kite_sprite.h"
#include "framework/animation_effector.h"
#include "framework/engine.h"
#include "framework/entity_manager.h"

using ROZOFramework::CAnimationEffector;
using ROZOFramework::CEntity;
using ROZOFramework::XMLElement;

namespace {

constexpr float kMoveTime = 0.4f;
constexpr float kPopUpTime = 0.2f;
constexpr int kDefaultFromX = 0;
constexpr int kDefaultFromY = 768;
constexpr float kDefaultFromOpacity = 1;
constexpr float kPictureZ = 1;
constexpr float kBubbleZ = 5;
constexpr float kTextZ = 10;
constexpr float kTextSpacing = 0.7f;
constexpr int kTextAlignment = 0;
constexpr float kTextBoxWidth = 480;
constexpr float kTextBoxHeight = 100;
constexpr float kTextScale = 0.75f;

constexpr char kStartSound[] = "OnComicsStart";
constexpr char kFadeInSound[] = "OnCharAppear";
constexpr char kMoveInSound[] = "OnCharCame";

const std::string* Attribute(const XMLElement& element, const char* name) {
  auto attribute = element.GetAttribute(name);
  return attribute ? &attribute->GetValue() : nullptr;
}

std::string TextAttribute(const XMLElement& element, const char* name) {
  const std::string* value = Attribute(element, name);
  return value ? *value : std::string();
}

float RealAttribute(const XMLElement& element, const char* name, float fallback) {
  const std::string* value = Attribute(element, name);
  return value ? StringToFloat(*value) : fallback;
}

// "true", "false", or a number that is true when not zero.
bool ComicBool(const std::string& text) {
  if (text == "true") return true;
  if (text == "false") return false;
  return StringToFloat(text) != 0;
}

// The start of an entrance and its end; an end left out takes the start.
template <class Number, class Read>
void ReadRange(const XMLElement& element, const char* from, const char* to, Number& start, Number& end, Read read) {
  const std::string* fromText = Attribute(element, from);
  if (!fromText) return;
  start = read(*fromText);
  const std::string* toText = Attribute(element, to);
  end = toText ? read(*toText) : start;
}

// A comic names its pictures by the resource script's sprites, whose
// textures the texture cache, which knows only files, cannot find: such a
// picture draws a copy of that sprite, hot spot included. Any other name is a
// texture file.
// A picture whose texture cannot be found draws nothing. Asked for during a
// script call, the texture cache reports a wrong name as an exception, which
// must not escape a screen that the entity manager already holds.
void SetPictureTexture(CSpriteExEntity& picture, const std::string& name, kiteResourceManager* resources) {
  if (const kiteSprite* described = resources ? resources->GetSprite(name.c_str()) : nullptr) {
    picture.SetSpriteCopy(described);
    return;
  }
  try {
    picture.SetTexture(name);
  } catch (const std::runtime_error&) {
  }
}

}  // namespace

ComicScreen::ComicScreen(const std::string& path) : CScreenEx(path) {
  ROZOFramework::XMLDocument document("");
  document.Load(path);
  for (const auto& child : document.GetRootElement()->GetElementsRef()) {
    const std::string& name = child->GetName();
    if (name == "appear") {
      ReadAppear(*child);
    } else if (name == "replic") {
      ReadReplic(*child);
    } else if (name == "disappear") {
      ReadDisappear(*child);
    }
  }
  PlayScreenSound(*this, kStartSound);
}

ComicScreen::~ComicScreen() {
  m_characters.clear();
  m_steps.clear();
  m_endAction = nullptr;
}

CEntity* ComicScreen::GetCharacter(const std::string& name) const {
  auto found = m_characters.find(name);
  return found == m_characters.end() ? nullptr : found->second;
}

void ComicScreen::ReadAppear(const XMLElement& element) {
  auto* character = new CEntity;
  character->AttachTo(this);
  character->SetName(TextAttribute(element, "character"));
  m_characters.emplace(character->GetName(), character);
  // Given to the manager, so that its "disappear" or the end of the comic
  // frees it with its pictures.
  GiveToEntityManager(character);
  for (const auto& child : element.GetElementsRef()) {
    if (child->GetName() == "sprite") AddPicture(*character, *child);
  }
  character->Hide();

  int fromX = kDefaultFromX, toX = kDefaultFromX;
  int fromY = kDefaultFromY, toY = kDefaultFromY;
  float fromOpacity = kDefaultFromOpacity, toOpacity = kDefaultFromOpacity;
  ReadRange(element, "from_x", "to_x", fromX, toX, StringToInt);
  ReadRange(element, "from_y", "to_y", fromY, toY, StringToInt);
  ReadRange(element, "from_opacity", "to_opacity", fromOpacity, toOpacity, StringToFloat);
  const std::string* noDelayText = Attribute(element, "no_delay");
  const bool noDelay = noDelayText && ComicBool(*noDelayText);
  const std::string sound = TextAttribute(element, "sound");

  auto* entrance = new CAnimationEffector;
  entrance->AttachTo(character);
  entrance->SetKey(CAnimationEffector::kKeyX, 0, static_cast<float>(fromX));
  entrance->SetKey(CAnimationEffector::kKeyX, kMoveTime, static_cast<float>(toX));
  entrance->SetKey(CAnimationEffector::kKeyY, 0, static_cast<float>(fromY));
  entrance->SetKey(CAnimationEffector::kKeyY, kMoveTime, static_cast<float>(toY));
  entrance->SetKey(CAnimationEffector::kKeyOpacity, 0, fromOpacity);
  entrance->SetKey(CAnimationEffector::kKeyOpacity, kMoveTime, toOpacity);
  entrance->Stop();
  GiveToEntityManager(entrance);

  Step step;
  if (!noDelay) step.actions.push_back([this] { SetWaitForClick(true); });
  // Steps run long after loading, and a script may destroy an entity by its
  // name meanwhile: a step reaches what it acts on through a live pointer
  // and leaves a gone one alone.
  const kiteLivePtr<CEntity> shown(character);
  step.actions.push_back([shown] {
    if (CEntity* entity = shown.Get()) entity->Show();
  });
  const kiteLivePtr<CAnimationEffector> played(entrance);
  step.actions.push_back([played] {
    if (CAnimationEffector* effector = played.Get()) effector->Play();
  });
  if (fromOpacity != toOpacity) step.actions.push_back([this] { PlayScreenSound(*this, kFadeInSound); });
  if (fromX != toX || fromY != toY) step.actions.push_back([this] { PlayScreenSound(*this, kMoveInSound); });
  if (!sound.empty()) step.actions.push_back([this, sound] { PlayScreenSound(*this, sound); });
  step.delay = noDelay ? 0 : kMoveTime;
  m_steps.push_back(std::move(step));

  if (m_steps.size() == 2) NextStep();
}

void ComicScreen::AddPicture(CEntity& character, const XMLElement& element) {
  auto* picture = new CSpriteExEntity;
  picture->AttachTo(&character);
  const std::string name = TextAttribute(element, "name");
  SetPictureTexture(*picture, name, m_owner ? m_owner->GetResourceManager() : nullptr);
  picture->SetZ(kPictureZ);
  if (const std::string* z = Attribute(element, "Z")) picture->SetZ(StringToFloat(*z));
  if (const std::string* scale = Attribute(element, "Scale")) {
    picture->SetScale(StringToFloat(*scale));
    picture->OnScaleChanged();
  }
  picture->SetName(name);
  GiveToEntityManager(picture);
}

void ComicScreen::ReadReplic(const XMLElement& element) {
  auto* bubble = new CSpriteExEntity;
  bubble->AttachTo(this);
  SetPictureTexture(*bubble, kBubbleSprite, m_owner ? m_owner->GetResourceManager() : nullptr);
  // On the text's layer, under it: the text stands in the bubble, and both
  // over whatever the scene below draws.
  bubble->SetLayer(GetLayer() + 1);
  bubble->SetZ(kBubbleZ);
  bubble->SetScale(0);
  bubble->OnScaleChanged();
  bubble->SetOpacity(kBubbleOpacity);
  GiveToEntityManager(bubble);

  // Given to the manager, so that it goes with the comic screen.
  auto* text = new CTextEntity("", nullptr);
  text->SetFontHolder(CResourceManager::GetInstance()->GetFont(kTextFont, true));
  text->SetSpacing(kTextSpacing);
  text->SetTextAlignment(kTextAlignment);
  text->SetBorderSize(kTextBoxWidth, kTextBoxHeight);
  text->SetZ(kTextZ);
  text->SetXY(0, 0);
  text->AttachTo(this);
  text->SetLayer(GetLayer() + 1);
  GiveToEntityManager(text);

  for (const auto& attribute : element.GetAttributesRef()) {
    const std::string& name = attribute->GetName();
    const std::string& value = attribute->GetValue();
    if (name == "string") {
      text->SetText(CLocalizedStrings::GetInstance()->GetString(value));
    } else if (name == "text_x") {
      text->SetXY(StringToFloat(value), RealAttribute(element, "text_y", 0));
    } else if (name == "bubble_x") {
      bubble->SetXY(StringToFloat(value), RealAttribute(element, "bubble_y", 0));
    } else if (name == "bubble_scale") {
      bubble->SetScale(StringToFloat(value));
      bubble->OnScaleChanged();
    } else if (name == "bubble_flip") {
      if (ComicBool(value) && bubble->GetSprite()) bubble->GetSprite()->SetFlip(true, false, false);
    } else if (name == "text_width") {
      text->SetBorderSize(StringToFloat(value), RealAttribute(element, "text_height", 0));
    }
  }
  text->SetScrXY(kTextScreenX, kTextScreenY);
  text->SetTextScale(kTextScale);

  auto* popUp = new CAnimationEffector;
  popUp->AttachTo(bubble);
  popUp->SetKey(CAnimationEffector::kKeyScale, 0, 0);
  popUp->SetKey(CAnimationEffector::kKeyScale, kPopUpTime, 1.0f);
  popUp->Stop();
  GiveToEntityManager(popUp);

  const kiteLivePtr<CSpriteExEntity> target(bubble);
  const kiteLivePtr<CAnimationEffector> played(popUp);
  Step show;
  show.actions.push_back([target] {
    if (CSpriteExEntity* entity = target.Get()) entity->Show();
  });
  show.actions.push_back([this] { SetWaitForClick(true); });
  show.actions.push_back([played] {
    if (CAnimationEffector* effector = played.Get()) effector->Play();
  });
  show.delay = kPopUpTime;
  m_steps.push_back(std::move(show));

  Step remove;
  remove.actions.push_back([target] {
    if (CSpriteExEntity* entity = target.Get()) entity->Destroy();
  });
  m_steps.push_back(std::move(remove));
}

void ComicScreen::ReadDisappear(const XMLElement& element) {
  auto found = m_characters.find(TextAttribute(element, "character"));
  if (found == m_characters.end()) return;
  const kiteLivePtr<CEntity> leaving(found->second);
  m_characters.erase(found);

  const float offsetX = RealAttribute(element, "offset_x", 0);
  const float offsetY = RealAttribute(element, "offset_y", 0);
  const float offsetOpacity = RealAttribute(element, "offset_opacity", 0);
  const bool noDelay = RealAttribute(element, "no_delay", 0) != 0;

  // The exit effector is made when the exit starts, on the character, so
  // that it always has an owner that frees it.
  Step exit;
  exit.actions.push_back([leaving, offsetX, offsetY, offsetOpacity] {
    CEntity* character = leaving.Get();
    if (!character) return;
    auto* effector = new CAnimationEffector;
    effector->Stop();
    effector->AttachTo(character);
    const float x = character->GetX(), y = character->GetY(), opacity = character->GetOpacity();
    effector->SetKey(CAnimationEffector::kKeyX, 0, x);
    effector->SetKey(CAnimationEffector::kKeyX, kMoveTime, x + offsetX);
    effector->SetKey(CAnimationEffector::kKeyY, 0, y);
    effector->SetKey(CAnimationEffector::kKeyY, kMoveTime, y + offsetY);
    effector->SetKey(CAnimationEffector::kKeyOpacity, 0, opacity);
    effector->SetKey(CAnimationEffector::kKeyOpacity, kMoveTime, opacity + offsetOpacity);
    GiveToEntityManager(effector);
    effector->Play();
  });
  exit.actions.push_back([this] { SetWaitForClick(false); });
  exit.delay = noDelay ? 0 : kMoveTime;
  m_steps.push_back(std::move(exit));

  Step remove;
  remove.actions.push_back([leaving] {
    if (CEntity* character = leaving.Get()) character->Destroy();
  });
  m_steps.push_back(std::move(remove));
}

void ComicScreen::Update(float dt) {
  CScreenEx::Update(dt);
  if (m_stepTimer > 0) {
    m_stepTimer -= dt;
    if (m_stepTimer < 0) m_stepTimer = 0;
  }
  if (m_stepTimer != 0) return;
  // A click counts when the button is held or went down since the last
  // frame: a quick tap is pressed and released between two frames.
  Kite* kite = GetKite();
  const bool clicked =
      kite && (kite->Input_GetKeyState(KITEK_LBUTTON) || kite->Input_KeyDown(KITEK_LBUTTON));
  if (m_waitForClick && !clicked) return;
  NextStep();
}

void ComicScreen::NextStep() {
  if (!m_steps.empty()) {
    const Step step = std::move(m_steps.front());
    m_steps.pop_front();
    for (const Action& action : step.actions) action();
    m_stepTimer = step.delay;
    return;
  }
  // Taken out first: an end action that opens another comic, or that ends
  // up here again, runs only once.
  Action endAction = std::move(m_endAction);
  m_endAction = nullptr;
  if (endAction) endAction();
  Destroy();
  if (ROZOFramework::CEntityManager* manager = ROZOFramework::CEntityManager::GetCurrent()) manager->ReleaseFocus(this);
}
