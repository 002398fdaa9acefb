#include "Screens/load_screen.h"

#include "App/localized_strings.h"
#include "Entities/entity_ownership.h"
#include "Entities/progress_bar.h"
#include "Entities/text_entity.h"
#include "Screens/any_key.h"
#include "framework/animation_effector.h"
#include "framework/xml_document.h"

using ROZOFramework::CAnimationEffector;

namespace {

// The prompt swells to full size and back once a second.
constexpr float kPulseKeys[][2] = {{0, 0.95f}, {0.25f, 0.95f}, {0.5f, 1.0f}, {0.75f, 0.95f}, {1.0f, 0.95f}};
constexpr float kTextDepth = 100.0f;

}  // namespace

CLoadScreen::CLoadScreen(const std::string& name) : CScreenEx(name) {
  SetOpacity(1);
  ScreenShow();
  ROZOFramework::XMLDocument layout("");
  if (layout.Load(kLayoutFile)) {
    for (const ROZOFramework::XMLElement* child : layout.GetRootElement()->GetElements())
      if (child->GetName() == "ResourceToCache") m_resourceNames.push_back(child->GetText());
  }
  auto* text = new CTextEntity("Press any key", nullptr);
  m_text.Set(text);
  SetText("LOADING");
  text->SetXY(kTextX, kTextY);
  text->SetZ(kTextDepth);
  GiveToEntityManager(text);
}

CLoadScreen::~CLoadScreen() { SetProgressBar(nullptr); }

void CLoadScreen::SetText(const std::string& key) {
  CTextEntity* text = m_text.Get();
  if (!text) return;
  text->SetText(CLocalizedStrings::GetInstance()->GetString(key));
  text->SetFont(kFont);
  text->SetTextScale(kTextScale);
}

void CLoadScreen::OnShow() {
  CScreenEx::OnShow();
  if (CTextEntity* text = m_text.Get()) text->AttachTo(this);
}

void CLoadScreen::Update(float dt) {
  CScreenEntity::Update(dt);
  if (IsDestroyPending()) return;
  if (m_progress < kProgressEnd) {
    m_progress += kProgressStep;
    if (CProgressBar* bar = m_progressBar.Get())
      bar->SetProgress(static_cast<float>(m_progress) / static_cast<float>(kProgressEnd));
    return;
  }
  if (!m_promptShown) {
    ShowPrompt();
    m_promptShown = true;
  }
  if (AnyKeyPressed(*this)) {
    Finish();
    Destroy();
  }
}

void CLoadScreen::ShowPrompt() {
  SetText("PRESS_ANY_KEY");
  CTextEntity* text = m_text.Get();
  if (!text) return;
  auto* pulse = new CAnimationEffector;
  m_pulse.Set(pulse);
  pulse->AttachTo(text);
  pulse->SetMode(CAnimationEffector::kModeLoop);
  for (const auto& key : kPulseKeys) pulse->SetKey(CAnimationEffector::kKeyScale, key[0], key[1]);
  pulse->Play();
  GiveToEntityManager(pulse);
}

void CLoadScreen::OnFinish() {
  CScreenEx::OnFinish();
  SetProgressBar(nullptr);
  if (CTextEntity* text = m_text.Get()) text->Destroy();
}

// Setting the bar that is set already must not destroy it; and a bar the
// entity manager holds already (made by a factory that registers it, or set
// again after another) is not handed over a second time, which would have
// it deleted twice.
void CLoadScreen::SetProgressBar(CProgressBar* bar) {
  if (bar && bar == m_progressBar.Get()) return;
  if (CProgressBar* previous = m_progressBar.Get()) {
    previous->Detach();
    previous->Destroy();
  }
  m_progressBar.Set(bar);
  if (bar) AttachElement(bar);
}
