// References content makes by name instead of through an asset field, which loading a file alone
// does not follow: the levels of the level tables, the hands of the unlock tables with their
// pictures, and the clips of the enemies' animation names.
#pragma once

#include <string>
#include <vector>

namespace engine {
class Resources;
}

namespace app {

// One line per broken reference, as "file: place: problem".
std::vector<std::string> CheckNamedReferences(engine::Resources& resources);

}  // namespace app
