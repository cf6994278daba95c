// Registration of the UI module's components, records, enums and asset loaders.
#pragma once

namespace engine {

// Components: RectTransform, Canvas, CanvasScaler, GraphicRaycaster, Image, Text, RaycastCatcher,
// Button, Toggle. Assets: fonts (".ttf") and sprites (".sprite", and texture files read as
// sprites). Registering twice is harmless.
void RegisterUiTypes();

}  // namespace engine
