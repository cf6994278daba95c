// Registration of the input module's content types.
#pragma once

namespace engine {

// The input module has no components or assets yet; the call keeps the module registrations
// uniform for the app.
void RegisterInputTypes();

}  // namespace engine
