// Names of the input module's types, for headers that only pass them around.
#pragma once

namespace engine {

class Input;
struct InputPointer;
class ScriptedInput;
struct InputScript;
struct InputScriptEntry;

}  // namespace engine
