// DebugMenuBase: the developer menu on the system service's canvas. It shows the versions, the
// render size and density and the drawn A/B groups, and offers the FPS overlay, the level-move
// buttons, the mediation SDK's debugger and a reset of the A/B groups. Made once from its
// template on first use and never destroyed; its toggles start off in every run.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace Orvane::HyperCasual {

class SystemService;

class DebugMenuBase : public engine::Component {
 public:
  // The menu's panel: active exactly while the menu is shown.
  engine::Ref<engine::GameObject> visibleRoot;
  engine::Ref<engine::Text> versionsText;
  engine::Ref<engine::Text> resolutionText;
  engine::Ref<engine::Text> testGroupText;
  engine::Ref<engine::Toggle> fpsToggle;
  engine::Ref<engine::Toggle> lvMoveToggle;
  engine::Ref<engine::Button> mediationDebuggerButton;
  engine::Ref<engine::Button> resetAbTestsButton;
  engine::Ref<engine::Button> closeButton;

  // Once, right after it is made: keeps the service, turns both toggles off without notifying,
  // wires the controls, fills the test-group text and hides the panel.
  void ManualStart(SystemService& systemService);
  void Show();
  void Hide();
  bool Visible() const;
  void UpdateTestGroupText();
  void UpdateResolutionText();

  SystemService* systemService() const { return systemService_.get(); }

  // "app: ..", "build: ..", engine name and version, one a line.
  static std::string VersionsText(int buildVersion);

  static void Reflect(engine::TypeBuilder<DebugMenuBase>& t);

 protected:
  void Update() override;

 private:
  engine::Ref<SystemService> systemService_;
  bool started_ = false;
};

}  // namespace Orvane::HyperCasual
