// The screen shown while the game starts: a progress bar the scripts hand
// in fills over a fixed number of updates (not of seconds), then a pulsing
// prompt asks for a key, and the first key finishes and closes the screen.
#pragma once

#include <string>
#include <vector>

#include "Base/Screen/screen_ex.h"
#include "engine/kite_live_id.h"

class CProgressBar;
class CTextEntity;
namespace ROZOFramework {
class CAnimationEffector;
}

class CLoadScreen : public CScreenEx {
 public:
  static constexpr const char* kLayoutFile = "data/Screens/LoadScreen.xml";
  static constexpr const char* kFont = "data/Font/Vuvodod_bold_40.fnt";
  static constexpr float kTextScale = 0.6f;
  static constexpr float kTextX = 512.0f;
  static constexpr float kTextY = 698.0f;
  // 174 updates of 5 fill the bar.
  static constexpr int kProgressEnd = 870;
  static constexpr int kProgressStep = 5;

  explicit CLoadScreen(const std::string& name);
  ~CLoadScreen() override;

  // Fades and hot keys without the screen's timer; then the count, the
  // prompt and the key that ends the screen.
  void Update(float dt) override;
  // The base's, then the text joins the screen.
  void OnShow() override;
  // The bar and the text go with the finished screen.
  void OnFinish() override;

  // Destroys the previous bar; a new one joins the screen (and the entity
  // manager, unless the manager holds it already).
  void SetProgressBar(CProgressBar* bar);
  CProgressBar* GetProgressBar() const { return m_progressBar.Get(); }

  const std::vector<std::string>& GetResourceNames() const { return m_resourceNames; }
  int GetProgress() const { return m_progress; }
  bool IsPromptShown() const { return m_promptShown; }
  CTextEntity* GetText() const { return m_text.Get(); }

 private:
  void ShowPrompt();
  // The text's string, its font and its scale.
  void SetText(const std::string& key);

  std::vector<std::string> m_resourceNames;
  kiteLivePtr<CTextEntity> m_text;
  bool m_promptShown = false;
  int m_progress = 0;
  kiteLivePtr<ROZOFramework::CAnimationEffector> m_pulse;
  kiteLivePtr<CProgressBar> m_progressBar;
};
