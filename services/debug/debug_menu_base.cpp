/*
 * Drives a panel of developer controls that act on the system service and shows the service's
 * figures. ManualStart must come first, since it stores the service that the other methods draw
 * on. Show and Hide switch the panel and then ask the service to refresh its canvas, while Update
 * keeps the resolution line current.
 */
#include "services/debug/debug_menu_base.h"

#include "engine/core/debug.h"
#include "engine/core/type_builder.h"
#include "services/analytics.h"
#include "services/debug/float_text.h"
#include "services/number_text.h"
#include "services/system_service.h"

namespace Orvane::HyperCasual {

std::string DebugMenuBase::VersionsText(int buildVersion) {
  return "app: " + Analytics::ApplicationVersion() + "\nbuild: " + std::to_string(buildVersion) +
         "\nStretchy engine " + Analytics::ApplicationVersion();
}

// A second call would add the click and toggle handlers again, so one press would act twice; the
// flag prevents that.
void DebugMenuBase::ManualStart(SystemService& systemService) {
  if (started_) {
    engine::Debug::LogError("DebugMenuBase.ManualStart: called twice; ignored");
    return;
  }
  started_ = true;
  // Set before the wiring because UpdateTestGroupText and Hide, at the end of this method, both
  // read it.
  systemService_ = &systemService;
  // The handlers hold these references instead of raw pointers and test them on each call, so a
  // handler whose reference is empty does nothing.
  const engine::Ref<SystemService> service = &systemService;
  const engine::Ref<DebugMenuBase> self = this;
  if (engine::Toggle* t = fpsToggle.get()) {
    // The toggle is set before its handler is added and without notifying, so starting the menu
    // does not call the service.
    t->SetIsOnWithoutNotify(false);
    t->valueChanged.Add([service](bool on) {
      if (SystemService* s = service.get()) s->SetEnableFpsView(on);
    });
  }
  if (engine::Toggle* t = lvMoveToggle.get()) {
    t->SetIsOnWithoutNotify(false);
    t->valueChanged.Add([service](bool on) {
      if (SystemService* s = service.get()) s->SetEnableLevelMoveDebug(on);
    });
  }
  if (engine::Button* b = mediationDebuggerButton.get())
    b->clicked.Add([service] {
      if (SystemService* s = service.get()) s->ShowMediationDebugger();
      engine::Debug::Log("Show MediationDebugger");
    });
  if (engine::Button* b = resetAbTestsButton.get())
    b->clicked.Add([service, self] {
      if (SystemService* s = service.get()) s->ResetAbTests();
      // Show does not rewrite the group rows, so they are refilled here after the reset.
      if (DebugMenuBase* m = self.get()) m->UpdateTestGroupText();
    });
  if (engine::Button* b = closeButton.get())
    b->clicked.Add([self] {
      if (DebugMenuBase* m = self.get()) m->Hide();
    });
  UpdateTestGroupText();
  Hide();
}

void DebugMenuBase::Show() {
  // The panel goes active before RefreshCanvas, which asks Visible whether the menu is a reason to
  // enable the canvas.
  if (engine::GameObject* root = visibleRoot.get()) root->SetActive(true);
  const SystemService* service = systemService_.get();
  if (engine::Text* t = versionsText.get()) t->setText(VersionsText(service ? service->BuildVersion() : 0));
  UpdateResolutionText();
  if (SystemService* s = systemService_.get()) s->RefreshCanvas();
}

void DebugMenuBase::Hide() {
  if (engine::GameObject* root = visibleRoot.get()) root->SetActive(false);
  if (SystemService* s = systemService_.get()) s->RefreshCanvas();
}

bool DebugMenuBase::Visible() const {
  const engine::GameObject* root = visibleRoot.get();
  return root && root->activeSelf();
}

void DebugMenuBase::UpdateTestGroupText() {
  engine::Text* t = testGroupText.get();
  const SystemService* service = systemService_.get();
  if (!t || !service) return;
  // Six rows whatever the number of tests, so the layout stays put.
  std::string text;
  // A test without a group value keeps its row with nothing after the colon, such as "4: ".
  for (int i = 0; i < 6; ++i)
    text += std::to_string(i) + ": " + service->GetTestGroupRawValue(i).value_or("") + "\n";
  t->setText(std::move(text));
}

void DebugMenuBase::UpdateResolutionText() {
  engine::Text* t = resolutionText.get();
  const SystemService* service = systemService_.get();
  if (!t || !service) return;
  const engine::Vector2Int size = service->renderSize();
  t->setText(FixedText(size.x, 0) + " x " + FixedText(size.y, 0) + " dpi=" + FloatText(service->ScreenDpi()));
}

void DebugMenuBase::Update() {
  // Rereads the render size while the menu is open, on every 64th frame, which is about once a
  // second at 60 frames per second.
  if (Visible() && time().frameCount() % 64 == 0) UpdateResolutionText();
}

void DebugMenuBase::Reflect(engine::TypeBuilder<DebugMenuBase>& t) {
  t.Field("visibleRoot", &DebugMenuBase::visibleRoot)
      .Field("versionsText", &DebugMenuBase::versionsText)
      .Field("resolutionText", &DebugMenuBase::resolutionText)
      .Field("testGroupText", &DebugMenuBase::testGroupText)
      .Field("fpsToggle", &DebugMenuBase::fpsToggle)
      .Field("lvMoveToggle", &DebugMenuBase::lvMoveToggle)
      .Field("mediationDebuggerButton", &DebugMenuBase::mediationDebuggerButton)
      .Field("resetAbTestsButton", &DebugMenuBase::resetAbTestsButton)
      .Field("closeButton", &DebugMenuBase::closeButton)
      .Method("Show", &DebugMenuBase::Show)
      .Method("Hide", &DebugMenuBase::Hide);
}

}  // namespace Orvane::HyperCasual
