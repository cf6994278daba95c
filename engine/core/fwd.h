// Names of the core module's types, for headers that only pass them around.
#pragma once

namespace engine {

class Object;
template <class T>
class Ref;
class Component;
class GameObject;
class Transform;
class Scene;
class SceneSystem;
class Time;
class Clock;
class Random;
class Routine;
class RoutineRunner;
struct Coroutine;
class Resources;
class ResourceRequest;
class Asset;
class TextAsset;
class JsonAsset;
class PlayerPrefs;
class PersistentEvent;
class AnimationCurve;
struct Paths;
struct CopyContext;
struct ReadContext;
struct WriteContext;
struct TypeInfo;
class TypeRegistry;
template <class T>
class TypeBuilder;

}  // namespace engine
