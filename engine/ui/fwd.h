// Names of the UI module's types, for headers that only pass them around.
#pragma once

namespace engine {

class Canvas;
class CanvasScaler;
class CanvasSystem;
class RectTransform;
class Graphic;
class Image;
class Sprite;
class Text;
class Font;
class Button;
class Toggle;
struct ColorBlock;
class RaycastCatcher;
class BaseMeshEffect;
class IMeshModifier;
class VertexHelper;
struct UiMesh;
struct Rect;
class EventSystem;
class BaseRaycaster;
class GraphicRaycaster;
class PointerEventData;
struct RaycastResult;

}  // namespace engine
