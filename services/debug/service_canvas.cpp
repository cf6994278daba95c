/*
 * Registers the canvas settings with the engine's reflection under their field names, so the
 * prefab can supply the references that AttachTo later copies to the system service.
 */
#include "services/debug/service_canvas.h"

#include "engine/core/type_builder.h"
#include "services/system_service.h"

namespace Orvane::HyperCasual {

void SystemServiceCanvas::Reflect(engine::TypeBuilder<SystemServiceCanvas>& t) {
  t.Field("hiddenCommand", &SystemServiceCanvas::hiddenCommand)
      .Field("debugMenuTemplate", &SystemServiceCanvas::debugMenuTemplate)
      .Field("levelButtonsRoot", &SystemServiceCanvas::levelButtonsRoot)
      .Field("prevLevelButton", &SystemServiceCanvas::prevLevelButton)
      .Field("nextLevelButton", &SystemServiceCanvas::nextLevelButton);
}

}  // namespace Orvane::HyperCasual
