// SystemServiceCanvas: the scene settings of the system service's overlay canvas, on the canvas
// prefab's root. The services host hands them to the service when it makes the canvas
// (AttachTo), so the hidden code, the menu template and the level buttons are content.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/button.h"
#include "services/debug/debug_menu_base.h"
#include "services/debug/hidden_command.h"

namespace Orvane::HyperCasual {

class SystemService;

class SystemServiceCanvas : public engine::Component {
 public:
  static constexpr const char* kPrefabPath = "Orvane/Prefabs/SystemServiceCanvas";

  engine::Ref<HiddenCommand> hiddenCommand;
  engine::Ref<DebugMenuBase> debugMenuTemplate;
  engine::Ref<engine::GameObject> levelButtonsRoot;
  engine::Ref<engine::Button> prevLevelButton;
  engine::Ref<engine::Button> nextLevelButton;

  // Gives the service this canvas (its Canvas and transform) and the settings above.
  void AttachTo(SystemService& service);

  static void Reflect(engine::TypeBuilder<SystemServiceCanvas>& t);
};

// Registers the debug tools' components with the engine's type registry (harmless twice).
void RegisterDebugTypes();

}  // namespace Orvane::HyperCasual
