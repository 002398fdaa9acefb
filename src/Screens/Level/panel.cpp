/*
 * Drives the level's bottom panel, whose scene objects the panel script makes while the
 * constructor runs. The constructor then records where the moving parts stand. FillTaskList lays
 * out one label per task, in the order and column widths BuildLineOrder measures once, and
 * FormatTaskLine gives each its count text or strike-through. Each frame, Update counts the hint
 * wait down through SetDelayTimer, which turns the dial arrow and adds fill segments, and forwards
 * mouse enter, leave, down and up on panel objects to script functions. SetMode moves parts with
 * Slide, which keeps at most one running effector per object and track in m_slides.
 */
#include "Screens/Level/panel.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>

#include "App/application.h"
#include "App/localized_strings.h"
#include "App/script_manager.h"
#include "Base/GameManager/game_manager.h"
#include "Base/GameManager/script_functions.h"
#include "Entities/animation.h"
#include "Entities/animation_effector_ex.h"
#include "Entities/text_entity.h"
#include "Screens/Level/PlayField/play_field.h"
#include "Screens/Level/level_screen.h"
#include "Screens/Level/level_script.h"
#include "Screens/menu_screen.h"
#include "engine/kite.h"
#include "engine/kite_animation.h"
#include "framework/audio_manager.h"
#include "framework/engine.h"
#include "framework/entity_manager.h"
#include "framework/log.h"
#include "framework/sprite_entity.h"

using ROZOFramework::CAnimationEffector;
using ROZOFramework::CEntity;
using ROZOFramework::CLog;

namespace {

constexpr int kLeftButton = 1;
constexpr int kEscapeKey = 0x1B;

// Task lines: four columns of three, 20 apart; the halves are 295 wide.
constexpr float kLineStartX = -300;
constexpr float kLineStartY = -10;
constexpr float kLineStep = 20;
constexpr float kColumnBottom = 40;
constexpr float kHalfWidth = 295;
constexpr float kRightHalfX = 10;
constexpr float kLineWidthFactor = 0.9f;
constexpr float kLineTextScale = 0.9f;
constexpr std::size_t kGroupSize = 3;

// The dial: one segment every 0.04 rad of the arrow's turn, stretched onto
// the ellipse of the dial's face.
constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kSegmentAngle = 0.04f;
constexpr float kDialRadius = 1.314f;
// The square of kDialRadius (1.314 × 1.314 ≈ 1.7266), used in the ellipse formula that sets each
// dial segment's length.
constexpr float kDialRadiusSquared = 1.7265960275688172f;
constexpr float kSegmentDepth = 441;
// Each segment is a strip of the dial texture hung from a point near its foot.
constexpr float kSegmentWidth = 10;
constexpr float kSegmentHeight = 34;
constexpr float kSegmentHotX = 5;
constexpr float kSegmentHotY = 32;
// While a wait runs, the hint and skip buttons take this colour; kNormalButton restores them.
constexpr std::uint32_t kGreyedButton = 0xFF888888;
constexpr std::uint32_t kNormalButton = 0xFFFFFFFF;

// Mode positions.
constexpr float kRaisedY = 720;
constexpr float kLoweredY = 797;
constexpr float kSideSlide = 200;
constexpr float kFrameDrop = 50;
constexpr float kCorniceHotSpotStep = 6;

constexpr const char* kLeftParts[] = {"left", "button_l_inventory", "button_l_hint", "button_down_l"};
// Out by 199, 198, 197 and 196 (not 200) in this order.
constexpr const char* kRightParts[] = {"button_r", "right", "mechanism", "button_down_r"};
// The constructor records the Y of these parts as their homes, and PlaceFrameParts moves them
// kFrameDrop below those homes in mode 5.
constexpr const char* kFrameParts[] = {"cornice", "background_comics", "Shadow", "drop_curtain", "background"};

CLog& Log() { return *CLog::GetInstance(); }

std::string Localized(const std::string& key) { return CLocalizedStrings::GetInstance()->GetString(key); }

// Does nothing when there is no engine.
void PlaySound(const char* name) {
  if (ROZOFramework::g_pEngine) ROZOFramework::g_pEngine->GetAudioManager()->PlaySound(name, false);
}

// The callback pushes the panel as the one argument the script function receives.
void CallWithPanel(const char* function, CPanel* panel) {
  CScriptManager::GetInstance()->CallFunction(function, [panel](lua_State* L) {
    PushScriptArgument<CPanel*>(L, panel);
    return 1;
  });
}

void CallWithObject(const char* function, CGameObject* object) {
  CScriptManager::GetInstance()->CallFunction(function, [object](lua_State* L) {
    PushScriptArgument<CGameObject*>(L, object);
    return 1;
  });
}

// Gives the current value of the track, which is where a slide starts. Any track other than kKeyX
// or kKeyY reads opacity, so kKeyOpacity takes the last branch.
float TrackValue(const CEntity& entity, int track) {
  return track == CAnimationEffector::kKeyX ? entity.GetX() : track == CAnimationEffector::kKeyY ? entity.GetY()
                                                                                                 : entity.GetOpacity();
}

}  // namespace

CPanel::CPanel(CLevelScreen* levelScreen) : CGameScreen(""), m_levelScreen(levelScreen) {
  // The file must run before "PanelOnSceneLoad", which makes the panel objects. Every Part lookup
  // below depends on both.
  CScriptManager::GetInstance()->DoFile(kScript);
  CallWithPanel("PanelOnSceneLoad", this);
  m_background.Set(Part("background"));
  m_secondsLabel.Set(CreateLabel("", 0, 0, Part("button_down_l")));
  m_backLabel.Set(CreateLabel(Localized("BACK"), 2, 0, Part("button_down_r")));
  for (const char* name : {"timer_back", "timer_arrow", "timer_top", "button_down_l"}) ShowPart(name, false);
  // The dial parts are stacked by depth around the hint button: back at z+1, top at z+3, arrow at
  // z−4. SetDelayTimer later puts its segments at z+2, between back and top.
  if (CGameObject* hintButton = Part("button_l_hint")) {
    const float z = hintButton->GetScrZ();
    if (CGameObject* part = Part("timer_back")) part->SetZ(z + 1);
    if (CGameObject* part = Part("timer_top")) part->SetZ(z + 3);
    if (CGameObject* part = Part("timer_arrow")) part->SetZ(z - 4);
  }
  // Uses GetObject, not Part, so a missing part costs no Warning here. It simply gets no home, and
  // PlaceSideParts and PlaceFrameParts then skip it.
  for (const char* name : kLeftParts) {
    if (CGameObject* part = GetObject(name)) m_homeX[name] = part->GetX();
  }
  for (const char* name : kRightParts) {
    if (CGameObject* part = GetObject(name)) m_homeX[name] = part->GetX();
  }
  for (const char* name : kFrameParts) {
    if (CGameObject* part = GetObject(name)) m_homeY[name] = part->GetY();
  }
}

CPanel::~CPanel() = default;

CGameObject* CPanel::Part(const char* name) const {
  CGameObject* object = GetObject(name);
  // ToldOnce keeps the Warning to the first miss of each name, because the dial looks up its parts
  // every frame.
  if (!object && m_missingPartsTold.First(name))
    Log().Warning(std::string("Panel object is missing: ") + name);
  return object;
}

CTextEntity* CPanel::CreateLabel(const std::string& text, float x, float y, CGameObject* parent) {
  auto* label = new CTextEntity("", this);
  label->SetZ(3);
  label->SetTextAlignment(10);
  if (parent) label->AttachTo(parent);
  label->SetFont(kFont);
  label->SetText(text);
  label->SetXY(x, y);
  // The entity manager takes the label; the panel keeps only a live pointer to it.
  m_owner->GetEntityManager()->AddEntity(label);
  return label;
}

std::vector<CGameObject*> CPanel::GetDialSegments() const {
  std::vector<CGameObject*> segments;
  for (const kiteLivePtr<CGameObject>& segment : m_dialSegments) {
    // Skips segments whose entity has been destroyed, so the result can be shorter than
    // m_dialSegments.
    if (CGameObject* object = segment.Get()) segments.push_back(object);
  }
  return segments;
}

CTextEntity* CPanel::GetTaskLabel(const std::string& textSingular) const {
  auto found = m_taskLabels.find(textSingular);
  return found == m_taskLabels.end() ? nullptr : found->second.Get();
}

// ---- task lines ----

void CPanel::BuildLineOrder() {
  // Each line is measured with a throwaway probe formatted exactly like the real label. The
  // multimap keeps tasks whose widths are equal.
  std::multimap<float, const CTask*> byWidth;
  for (const CTask& task : GetLevelScreen()->GetTasks()) {
    auto* probe = new CTextEntity(task.GetTextSingular(), this);
    probe->SetFont(kFont);
    FormatTaskLine(task, *probe);
    byWidth.emplace(probe->GetWidth() * kLineWidthFactor, &task);
    // Never handed to the manager, and its strike-through (if any) went to
    // the manager with no parent left once the probe goes.
    for (CEntity* child : std::vector<CEntity*>(probe->GetChildren())) child->Destroy();
    delete probe;
  }
  // Groups of three are taken alternately from the widest and the narrowest end, and each group's
  // largest width becomes its column width. Example: widths 10 to 70 in steps of 10 give the
  // groups 70,60,50, then 10,20,30, then 40, with column widths 70, 30 and 40.
  bool widest = true;
  while (!byWidth.empty()) {
    float groupWidth = 0;
    for (std::size_t i = 0; i < kGroupSize && !byWidth.empty(); ++i) {
      // Among equal widths the widest take picks the later task, the
      // narrowest take the earlier one.
      auto entry = widest ? std::prev(byWidth.end()) : byWidth.begin();
      groupWidth = std::max(groupWidth, entry->first);
      m_lineOrder.push_back(entry->second);
      byWidth.erase(entry);
    }
    m_columnWidths.push_back(groupWidth);
    widest = !widest;
  }
}

void CPanel::FillTaskList() {
  // Old labels are destroyed first, so a later call rebuilds every line. m_lineOrder and
  // m_columnWidths are kept from the first call that found tasks.
  for (auto& entry : m_taskLabels) {
    if (CTextEntity* label = entry.second.Get()) label->Destroy();
  }
  m_taskLabels.clear();
  CLevelScreen* level = GetLevelScreen();
  // Without tasks, the panel is left with no labels at all.
  if (!level || level->GetTasks().empty()) return;
  if (m_lineOrder.empty()) BuildLineOrder();
  CGameObject* background = m_background.Get();
  float x = kLineStartX;
  float y = kLineStartY;
  std::size_t column = 0;
  for (const CTask* task : m_lineOrder) {
    auto* label = new CTextEntity(task->GetTextSingular(), this);
    if (!m_taskLinesVisible) label->Hide();
    label->SetZ(1);
    label->SetFont(kFont);
    label->SetTextAlignment(0);
    if (background) label->AttachTo(background);
    m_owner->GetEntityManager()->AddEntity(label);
    m_taskLabels[task->GetTextSingular()].Set(label);
    // The label was created with the untranslated key. Formatting all the task lines gives it its
    // localized count text, and the strike-through when it is done.
    RefreshTaskLines();
    label->SetXY(x, y);
    y += kLineStep;
    // The column limit shifts by the background's local-to-screen Y offset. With no offset, lines
    // sit at −10, 10 and 30, and y = 50 exceeds 40, so each column holds three lines, matching
    // kGroupSize.
    const float bottom = kColumnBottom + (background ? background->GetY() - background->GetScrY() : 0);
    if (y > bottom) {
      ++column;
      // Columns 1 and 3 are the second columns of the left and right halves. Each is centred in
      // the space its half leaves over. Example: widths 70 and 30 give x += 70 + (295 − 70 − 30) /
      // 2 = 167.5, moving x from −300 to −132.5.
      if (column == 1 || column == 3) {
        // The last column of a half has no width to centre against: the
        // break after the final line needs none.
        if (column < m_columnWidths.size()) {
          const float left = m_columnWidths[column - 1];
          x += left + (kHalfWidth - left - m_columnWidths[column]) / 2;
        }
      } else {
        // Column 2 begins the right half.
        x = kRightHalfX;
      }
      y = kLineStartY;
    }
    if (task->GetNumberOfObjects() == 0) MarkTaskDone(*label);
  }
}

void CPanel::FormatTaskLine(const CTask& task, CTextEntity& label) {
  // Counts both the objects still to find and those on the way. More than one shows "count
  // plural", e.g. "3 …"; one shows the singular; zero shows the singular and a strike-through.
  const unsigned n = task.GetNumberOfObjects() + task.GetNumberOfObjectsOnTheWay();
  if (n > 1) {
    // snprintf cuts off any longer text at 259 characters.
    char text[260];
    std::snprintf(text, sizeof text, "%i %s", static_cast<int>(n), Localized(task.GetTextPlural()).c_str());
    label.SetText(text);
  } else {
    label.SetText(Localized(task.GetTextSingular()));
    if (n == 0) MarkTaskDone(label);
  }
  label.SetTextScale(kLineTextScale);
  if (label.GetText().empty()) Log().Warning("Task text is empty for " + task.GetTextSingular());
}

void CPanel::MarkTaskDone(CTextEntity& label) {
  // The strike-through is a black sprite with no texture. It is attached to the label and
  // stretched to 0.9 of the label's width.
  auto* line = new ROZOFramework::CSpriteEntity;
  line->SetTexture("");
  if (kiteSprite* sprite = line->GetSprite()) sprite->SetColor(0xFF000000);
  line->SetSpriteCopy(line->GetSprite());
  line->AttachTo(&label);
  line->SetY(0);
  line->SetZ(2);
  line->SetScaleX(label.GetWidth() * kLineWidthFactor);
  if (label.GetOwner()) label.GetOwner()->GetEntityManager()->AddEntity(line);
  // Keeps the RGB bits and replaces the alpha: 0xFF123456 becomes 0xAA123456.
  label.SetColor((label.GetColor() & 0x00FFFFFFu) | (kDoneAlpha << 24));
}

void CPanel::UpdateTaskLine(const CTask& task) {
  // Tasks that have no label are ignored.
  if (CTextEntity* label = GetTaskLabel(task.GetTextSingular())) FormatTaskLine(task, *label);
}

void CPanel::RefreshTaskLines() {
  CLevelScreen* level = GetLevelScreen();
  if (!level) return;
  for (const CTask& task : level->GetTasks()) UpdateTaskLine(task);
}

bool CPanel::GetTaskTextPos(const std::string& textSingular, float& x, float& y) const {
  CTextEntity* label = GetTaskLabel(textSingular);
  if (!label) return false;
  x = label->GetScrX();
  y = label->GetScrY();
  return true;
}

void CPanel::SetTaskLinesVisible(bool visible) {
  // The flag is remembered so that labels FillTaskList creates later start shown or hidden to
  // match.
  m_taskLinesVisible = visible;
  for (auto& entry : m_taskLabels) {
    CTextEntity* label = entry.second.Get();
    if (!label) continue;
    if (visible)
      label->Show();
    else
      label->Hide();
  }
}

// ---- update and buttons ----

void CPanel::Update(float dt) {
  // The base update runs before the countdown and the mouse picking.
  CGameScreen::Update(dt);
  // The wait is clamped at 0 rather than going negative. Example: 0.5 s left with dt 0.7 gives 0,
  // which takes SetDelayTimer's branch that clears the dial.
  if (m_delayTimer > 0) SetDelayTimer(dt < m_delayTimer ? m_delayTimer - dt : 0);
  Kite* kite = m_owner ? m_owner->GetKite() : nullptr;
  if (!kite) return;
  float x = 0;
  float y = 0;
  kite->Input_GetMousePos(&x, &y);
  // Hit testing runs only when the mouse has moved. Otherwise the remembered object stands.
  if (x != m_lastMouseX || y != m_lastMouseY) {
    CGameObject* previous = GetObjectUnderMouse();
    CGameObject* current = FindObjectUnderPoint(x, y, GetObjects(), m_ignoredNames);
    m_objectUnderMouse.Set(current);
    if (current != previous) {
      // Leave is reported before enter.
      if (previous) CallWithObject("PanelOnObjectMouseLeave", previous);
      if (current) CallWithObject("PanelOnObjectMouseEnter", current);
    }
    m_lastMouseX = x;
    m_lastMouseY = y;
  }
  if (CGameObject* object = GetObjectUnderMouse()) {
    if (kite->Input_KeyDown(kLeftButton)) CallWithObject("PanelOnObjectMouseDown", object);
  }
  // Read again, so an object the MouseDown call destroyed gives null here instead of going to
  // MouseUp.
  if (CGameObject* object = GetObjectUnderMouse()) {
    if (kite->Input_KeyUp(kLeftButton)) CallWithObject("PanelOnObjectMouseUp", object);
  }
  if (kite->Input_KeyDown(kEscapeKey)) CScriptManager::GetInstance()->CallFunction("StartIngameMenu");
}

void CPanel::OnFocusReleased() {
  if (CGameObject* object = GetObjectUnderMouse()) CallWithObject("PanelOnObjectMouseLeave", object);
  // Without this reset, the next Update would not report an enter for the same object.
  m_objectUnderMouse.Set(nullptr);
}

void CPanel::ButtonPress(const std::string& name) {
  PlaySound("OnButtonPress");
  CLevelScreen* level = GetLevelScreen();
  if (name == "Exit") {
    Stop();
  } else if (name == "Hint") {
    if (CPlayField* playField = level ? level->GetPlayField() : nullptr) playField->ShowHint();
    // Starts the 60 s wait that greys the hint button and runs the dial.
    SetDelayTimer(kHintDelay);
  } else if (name == "Close") {
    if (level) level->OnClose();
  }
}

void CPanel::OnButtonEnter(const std::string&) { PlaySound("MouseOver"); }

void CPanel::OnAnswer(const std::string& question, const std::string&) {
  if (question == "EXIT_TO_MENU") {
    // The menu screen is created before the level is torn down.
    new CMenuScreen("MenuScreen");
    if (CLevelScreen* level = GetLevelScreen()) {
      level->ScreenDestroy();
      if (CPlayField* playField = level->GetPlayField()) playField->Stop();
    }
    // A tool or door cursor of the level must not follow into the menu.
    if (CApplication* app = GetApplication()) app->SetCustomCursor("CursorDefault");
  } else if (question == "Resume") {
    Go();
  }
}

// ---- the dial ----

void CPanel::SetButtonLook(bool waiting) {
  // While waiting, both buttons are greyed and the "skip"/"hint" icons give way to their pressed
  // versions.
  const std::uint32_t colour = waiting ? kGreyedButton : kNormalButton;
  for (const char* name : {"button_l_hint", "button_l_skip"}) {
    if (CGameObject* button = Part(name)) button->GetAnimation()->SetColor(colour);
  }
  SetPartVisible("skip", !waiting);
  SetPartVisible("hint", !waiting);
  SetPartVisible("skip_mouse_pressed", waiting);
  SetPartVisible("hint_mouse_pressed", waiting);
}

void CPanel::SetDelayTimer(float seconds) {
  m_delayTimer = seconds;
  CTextEntity* secondsLabel = m_secondsLabel.Get();
  if (seconds > 0) {
    const float period = m_inMiniGame ? kMiniGameDelay : kHintDelay;
    // Adds one before truncating: 59.3 s shows "60", 0.2 s shows "1".
    if (secondsLabel) secondsLabel->SetText(std::to_string(static_cast<int>(seconds + 1)));
    // The arrow turns from 0 to a full turn as the wait runs out. Example: 45 s left of 60 gives
    // 2π·0.25 ≈ 1.571 rad, so 39 segments. A wait longer than the period gives a negative angle
    // and no segments.
    const float angle = kTwoPi - seconds / period * kTwoPi;
    CGameObject* arrow = Part("timer_arrow");
    if (arrow) arrow->SetAngle(angle);
    if (angle >= 0 && arrow) {
      const auto count = static_cast<std::size_t>(angle / kSegmentAngle);
      CGameObject* hintButton = Part("button_l_hint");
      // Segments are only ever added during a wait. They are removed together when the wait
      // reaches 0.
      while (m_dialSegments.size() < count) {
        const std::size_t i = m_dialSegments.size();
        // Through the scripts' texture naming, so that the strip shares one
        // cache entry with the scripts' loads of the same picture.
        CAnimation* animation = ::CreateAnimation(kDialTexture, 0, 0, kSegmentWidth, kSegmentHeight, 1, 0);
        animation->SetHotSpot(kSegmentHotX, kSegmentHotY);
        // Each segment hangs from the arrow's position.
        auto* segment = new CGameObject("timer_fill_" + std::to_string(i), animation, arrow->GetX(), arrow->GetY(),
                                        kSegmentDepth, 0, 1, 1);
        AddObject(segment);
        segment->SetScreen(this);
        if (hintButton) segment->SetZ(hintButton->GetScrZ() + 2);
        const float segmentAngle = static_cast<float>(i) * kSegmentAngle;
        segment->SetAngle(segmentAngle);
        // Stretches the strip onto the dial's ellipse with scale r / sqrt(cos²θ + r²sin²θ).
        // Pointing up (angle 0), θ = π/2 and the scale is 1; at a quarter turn, θ = π and the
        // scale is 1.314.
        const float theta = segmentAngle + kHalfPi;
        const float c = std::cos(theta);
        const float s = std::sin(theta);
        segment->SetScaleY(kDialRadius / std::sqrt(c * c + kDialRadiusSquared * s * s));
        segment->OnScaleChanged();
        m_dialSegments.emplace_back(segment);
      }
    }
    // The skip button stops while a wait runs and goes again once it ends.
    if (CGameObject* skip = Part("button_l_skip")) skip->Stop();
    for (const char* name : {"timer_back", "timer_arrow", "timer_top"}) ShowPart(name, true);
    SetButtonLook(true);
    if (CGameObject* activation = Part("timer_activation_anim")) {
      kiteAnimation* animation = activation->GetAnimation();
      // The activation animation starts once the time left falls below half its length. Example:
      // 20 frames at speed 10 last 2 s, so it plays from under 1 s left, unless it is already
      // playing.
      const float duration = static_cast<float>(animation->GetFrames()) / animation->GetSpeed();
      if (seconds < duration / 2 && !animation->IsPlaying()) animation->Play();
    }
  } else {
    if (secondsLabel) secondsLabel->SetText("0");
    // Destroys every segment, so a later wait rebuilds the fill from zero.
    for (const kiteLivePtr<CGameObject>& segment : m_dialSegments) {
      if (CGameObject* object = segment.Get()) object->Destroy();
    }
    m_dialSegments.clear();
    if (CGameObject* skip = Part("button_l_skip")) skip->Go();
    for (const char* name : {"timer_back", "timer_arrow", "timer_top"}) ShowPart(name, false);
    SetButtonLook(false);
  }
  // In mode 1, each call stores the time left in the current player's state as std::to_string text
  // (e.g. "45.000000"). The state is added the first time and set after that. Update calls this
  // every frame while a wait runs.
  if (m_mode == 1) {
    CGameManager* manager = CSingleton<CGameManager>::PeekInstance();
    SPlayer* player = manager ? manager->GetCurrPlayer() : nullptr;
    if (player) {
      const std::string value = std::to_string(seconds);
      if (player->m_gameState.HasState("HintTimer"))
        player->m_gameState.SetState("HintTimer", value);
      else
        player->m_gameState.AddState("HintTimer", value);
    }
  }
}

// ---- modes ----

void CPanel::SetPartVisible(const char* name, bool visible) {
  if (CGameObject* part = Part(name)) part->SetVisible(visible);
}

void CPanel::ShowPart(const char* name, bool shown) {
  CGameObject* part = Part(name);
  if (!part) return;
  if (shown)
    part->Show();
  else
    part->Hide();
}

void CPanel::Slide(CGameObject* object, int track, float to) {
  if (!object) return;
  // There is one entry per object and track. A slide still running on that track is detached and
  // destroyed so two effectors never fight over it.
  kiteLivePtr<CAutoRegisterAnimationEffector>& running = m_slides[{object, track}];
  if (CAutoRegisterAnimationEffector* previous = running.Get()) {
    previous->Detach();
    previous->Destroy();
  }
  auto* effector = new CAutoRegisterAnimationEffector;
  effector->SetMode(CAnimationEffector::kModeForwardOnce);
  // Runs once, from the current value at time 0 to the target at kSlideTime.
  effector->SetKey(track, 0, TrackValue(*object, track));
  effector->SetKey(track, kSlideTime, to);
  effector->AttachTo(object);
  effector->Play();
  running.Set(effector);
}

void CPanel::PlaceSideParts(bool out) {
  for (const char* name : kLeftParts) {
    auto home = m_homeX.find(name);
    // Left parts move 200 to the left when out and back to their homes otherwise. Parts with no
    // recorded home are skipped.
    if (home != m_homeX.end()) Slide(Part(name), CAnimationEffector::kKeyX, home->second - (out ? kSideSlide : 0));
  }
  float outBy = kSideSlide - 1;
  for (const char* name : kRightParts) {
    auto home = m_homeX.find(name);
    if (home != m_homeX.end()) Slide(Part(name), CAnimationEffector::kKeyX, home->second + (out ? outBy : 0));
    outBy -= 1;
  }
}

void CPanel::PlaceFrameParts(bool lowered, bool atOnce) {
  for (const char* name : kFrameParts) {
    CGameObject* part = Part(name);
    auto home = m_homeY.find(name);
    if (!part || home == m_homeY.end()) continue;
    // "background" has its own place in every other mode.
    if (!lowered && part == m_background.Get()) continue;
    const float y = home->second + (lowered ? kFrameDrop : 0);
    if (atOnce) {
      // atOnce places the part with no slide.
      part->SetY(y);
      part->OnPositionChanged();
    } else {
      Slide(part, CAnimationEffector::kKeyY, y);
    }
  }
}

void CPanel::SetMode(int mode) {
  // Repeating the current mode does nothing. m_mode starts at −1, so the first call always acts.
  if (mode == m_mode) return;
  const int old = m_mode;
  // Side parts are out only in modes 2 and 5. They slide only when that changes between the old
  // and new mode.
  const bool sidePartsOut = mode == 2 || mode == 5;
  const bool sidePartsWereOut = old == 2 || old == 5;
  if (sidePartsOut != sidePartsWereOut) PlaceSideParts(sidePartsOut);
  if (old == 2) {
    if (CGameObject* comics = Part("background_comics")) Slide(comics, CAnimationEffector::kKeyOpacity, 0);
  }
  if (old == 5) PlaceFrameParts(false, false);
  if (mode == 5) {
    // The background moves with the mode, so its home is taken from where it stands now. The frame
    // drops at once only on the panel's first mode.
    if (CGameObject* background = m_background.Get()) m_homeY["background"] = background->GetY();
    PlaceFrameParts(true, old == -1);
  }
  if (mode == 2) {
    SetTaskLinesVisible(false);
    if (CGameObject* comics = Part("background_comics")) {
      comics->SetOpacity(0);
      Slide(comics, CAnimationEffector::kKeyOpacity, 1);
    }
    SetPartVisible("background", false);
    SetPartVisible("background_comics", true);
    for (const char* name : {"button_down_l", "button_down_r", "drop_curtain", "cornice"}) ShowPart(name, false);
  }
  if (mode == 4) {
    Slide(m_background.Get(), CAnimationEffector::kKeyY, kRaisedY);
    ShowPart("cornice", true);
  }
  // Set before the branches below, because SetDelayTimer reads m_mode. That way mode 0's clearing
  // writes no "HintTimer", and mode 3's start uses the new mode.
  m_mode = mode;
  if (mode == 0) {
    m_inMiniGame = false;
    SetDelayTimer(0);
    SetTaskLinesVisible(false);
    Slide(m_background.Get(), CAnimationEffector::kKeyY, kLoweredY);
    SetPartVisible("background", false);
    ShowPart("button_l_hint", false);
    ShowPart("button_l_inventory", true);
    for (const char* name : {"button_l_skip", "button_down_l", "button_down_r", "drop_curtain"}) ShowPart(name, false);
    ShowPart("cornice", true);
  } else if (mode == 1) {
    m_inMiniGame = false;
    SetTaskLinesVisible(true);
    Slide(m_background.Get(), CAnimationEffector::kKeyY, kRaisedY);
    SetPartVisible("background", true);
    ShowPart("button_l_inventory", false);
    ShowPart("button_l_hint", true);
    ShowPart("button_l_skip", false);
    ShowPart("button_down_r", false);
    ShowPart("drop_curtain", true);
    if (CGameObject* cornice = Part("cornice")) {
      float hx = 0;
      float hy = 0;
      // The shift adds to the current hot spot, so each entry into mode 1 moves it down by another
      // 6.
      cornice->GetAnimation()->GetHotSpot(&hx, &hy);
      cornice->GetAnimation()->SetHotSpot(hx, hy + kCorniceHotSpotStep);
    }
  } else if (mode == 3) {
    const bool wasInMiniGame = m_inMiniGame;
    m_inMiniGame = true;
    // Starts the 120 s wait only on first entering a mini game, and only when no wait is already
    // running.
    if (m_delayTimer <= 0 && !wasInMiniGame) SetDelayTimer(kMiniGameDelay);
    SetTaskLinesVisible(false);
    Slide(m_background.Get(), CAnimationEffector::kKeyY, kLoweredY);
    SetPartVisible("background", false);
    SetPartVisible("background_comics", false);
    ShowPart("button_l_hint", false);
    ShowPart("button_l_inventory", false);
    ShowPart("button_l_skip", true);
    for (const char* name : {"button_down_l", "button_down_r", "drop_curtain", "cornice"}) ShowPart(name, false);
  }
  // The script hears of the change after every part has been placed, with m_mode already holding
  // the new mode.
  CallWithPanel("PanelOnModeChanged", this);
}
