// stretchy_layer_check ROOT: prints every include that points up the layers; exit 1 if any.
#include <iostream>

#include "tools/layer_check/layer_check.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: stretchy_layer_check SOURCE_ROOT\n";
    return 2;
  }
  const auto violations = layer_check::CheckTree(argv[1]);
  for (const auto& v : violations) std::cerr << layer_check::Format(v) << "\n";
  if (!violations.empty()) {
    std::cerr << violations.size() << " include(s) point up the layers\n";
    return 1;
  }
  return 0;
}
