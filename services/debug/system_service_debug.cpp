// The system service's developer tools: the hidden code, the debug menu, the FPS view, the
// level-move buttons, and the overlay canvas that is enabled only while one of them shows.
#include "engine/core/debug.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/serialize.h"
#include "engine/core/type_builder.h"
#include "services/debug/debug_text.h"
#include "services/debug/service_canvas.h"
#include "services/system_service.h"

namespace Orvane::HyperCasual {

namespace {

constexpr const char* kFpsViewPath = "Orvane/Prefabs/FpsView";

// The ad service may or may not offer the mediation SDK's debugger.
template <class Ads>
void OpenMediationDebugger(Ads& ads) {
  // The call depends on the template parameter, so an ad service without this method still
  // compiles and takes the log branch.
  if constexpr (requires { ads.ShowMediationDebugger(); })
    ads.ShowMediationDebugger();
  else
    engine::Debug::Log("SystemService.ShowMediationDebugger: the mediation SDK offers no debugger");
}

}  // namespace

void RegisterDebugTypes() {
  auto& r = engine::TypeRegistry::Global();
  r.RegisterComponent<HiddenCommand>("Orvane.HyperCasual.HiddenCommand");
  r.RegisterComponent<DebugText>("Orvane.HyperCasual.DebugText");
  r.RegisterComponent<FpsView>("Orvane.HyperCasual.FpsView");
  r.RegisterComponent<DebugMenuBase>("Orvane.HyperCasual.DebugMenuBase");
  r.RegisterComponent<SystemServiceCanvas>("Orvane.HyperCasual.SystemServiceCanvas");
}

// Must run before WireDebugHooks, which reads the references copied here. The canvas is looked up
// from this component, whose own transform becomes the parent of the tools.
void SystemServiceCanvas::AttachTo(SystemService& service) {
  service.canvas = GetComponent<engine::Canvas>();
  service.canvasTransform = &transform();
  service.hiddenCommand = hiddenCommand;
  service.debugMenuTemplate = debugMenuTemplate;
  service.levelButtonsRoot = levelButtonsRoot;
  service.prevLevelButton = prevLevelButton;
  service.nextLevelButton = nextLevelButton;
}

// Meant to run once per canvas: Add appends another handler to each button, so a second run would
// call the level callbacks twice for one click.
void SystemService::WireDebugHooks() {
  const engine::Ref<SystemService> self = this;
  if (HiddenCommand* command = hiddenCommand.get())
    command->onMatch = [self] {
      if (SystemService* s = self.get()) s->ShowDebugMenu();
    };
  if (engine::Button* b = prevLevelButton.get())
    b->clicked.Add([self] {
      // The callback is read at the click, so it may be set or replaced after the wiring.
      if (SystemService* s = self.get(); s && s->OnPrevLevelButton) s->OnPrevLevelButton();
    });
  if (engine::Button* b = nextLevelButton.get())
    b->clicked.Add([self] {
      if (SystemService* s = self.get(); s && s->OnNextLevelButton) s->OnNextLevelButton();
    });
  if (engine::GameObject* root = levelButtonsRoot.get()) root->SetActive(false);
  RefreshCanvas();
}

// The menu is made on the first call and kept. When the template or the canvas transform is absent
// nothing is stored, so a later call tries again.
void SystemService::ShowDebugMenu() {
  if (!debugMenu_) {
    const DebugMenuBase* templ = debugMenuTemplate.get();
    engine::Transform* parent = canvasTransform.get();
    if (!templ || !parent) {
      engine::Debug::LogError("SystemService.ShowDebugMenu: no debug menu template or canvas to put it on");
      return;
    }
    DebugMenuBase& menu = scene().Instantiate(*templ, parent, false);
    // Stored before ManualStart, which ends in Hide and so in RefreshCanvas: that scan must
    // recognise the new child as the menu, or its active object would enable the canvas.
    debugMenu_ = &menu;
    menu.ManualStart(*this);
  }
  debugMenu_->Show();
}

// Only enabling creates the view; switching off a view that was never made just refreshes the
// canvas.
void SystemService::SetEnableFpsView(bool enabled) {
  if (enabled) {
    if (!fpsView_) {
      engine::Resources* resources = scene().GetSystem<engine::Resources>();
      engine::GameObject* templ = resources ? resources->LoadPrefab(kFpsViewPath) : nullptr;
      FpsView* view = templ ? templ->GetComponent<FpsView>() : nullptr;
      engine::Transform* parent = canvasTransform.get();
      if (!view || !parent) {
        engine::Debug::LogError(std::string("SystemService.SetEnableFpsView: no FPS view at ") + kFpsViewPath +
                                " or no canvas to put it on");
        return;
      }
      fpsView_ = &scene().Instantiate(*view, parent, false);
    }
    fpsView_->Show(*this);
  } else if (FpsView* view = fpsView_.get()) {
    view->Hide();
  }
  // FpsView shows and hides its text without touching the canvas, so the refresh is done here for
  // both cases.
  RefreshCanvas();
}

void SystemService::SetEnableLevelMoveDebug(bool enabled) {
  // The root's active flag is the whole record of this mode; RefreshCanvas reads it, so it is set
  // first.
  if (engine::GameObject* root = levelButtonsRoot.get()) root->SetActive(enabled);
  RefreshCanvas();
}

void SystemService::ShowMediationDebugger() {
  if (AdService* ads = adService.get())
    OpenMediationDebugger(*ads);
  else
    engine::Debug::Log("SystemService.ShowMediationDebugger: no ad service");
}

// Works the answer out afresh from the parts and keeps no count of who is showing, so a part must
// change first and this be called afterwards. Repeated calls are harmless.
void SystemService::RefreshCanvas() {
  engine::Canvas* c = canvas.get();
  if (!c) return;
  bool visible = (adService && adService->AnyVisible()) ||
                 (noConnectionWindow_ && noConnectionWindow_->Visible()) || (debugMenu_ && debugMenu_->Visible()) ||
                 (fpsView_ && fpsView_->Visible()) || (levelButtonsRoot && levelButtonsRoot->activeSelf());
  // Anything else shown on the canvas (an ad's overlay, a window shown by activating it) is an
  // active child other than the tools above, which stay active while hidden.
  if (!visible)
    if (engine::Transform* root = canvasTransform.get())
      for (engine::Transform* child : root->children()) {
        const engine::GameObject& go = child->gameObject();
        if (!go.activeSelf()) continue;
        // The menu, for example, hides its panel while its own object stays active, so counting
        // that object would keep the canvas enabled after the menu closes.
        if ((debugMenu_ && &debugMenu_->gameObject() == &go) || (fpsView_ && &fpsView_->gameObject() == &go) ||
            (noConnectionWindow_ && &noConnectionWindow_->gameObject() == &go) ||
            (levelButtonsRoot && levelButtonsRoot.get() == &go))
          continue;
        visible = true;
        break;
      }
  if (c->enabled() != visible) c->setEnabled(visible);
}

}  // namespace Orvane::HyperCasual
