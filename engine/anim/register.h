// Registers the animation module for content: Animator and JiggleBones components, the humanoid
// bone enum and record, and the ".anim" and ".controller" loaders.
#pragma once

namespace engine {

void RegisterAnimTypes();

}  // namespace engine
