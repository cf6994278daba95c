// Names of the tween module's types, for headers that only pass them around.
#pragma once

namespace engine {

class TweenManager;
class Tween;
class TweenHandle;
template <class Self>
class TweenOptions;
class Sequence;
class TweenPath;

}  // namespace engine
