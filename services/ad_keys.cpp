/*
 * Keeps a process-wide list of key factories, each tied by its id to a move-only Registration that
 * removes it on destruction. Instantiate walks the list in order and passes over empty factories
 * and null results.
 */
#include "services/ad_keys.h"

#include <vector>

#include "engine/core/debug.h"

namespace Orvane::HyperCasual {

namespace {

struct Entry {
  int id;
  AdKeys::Factory factory;
};

// The program's registered derived key classes, in registration order. Main thread only.
std::vector<Entry>& Registry() {
  // Built on first use, so registering works even during static initialisation.
  static std::vector<Entry> entries;
  return entries;
}

}  // namespace

AdKeys::Registration& AdKeys::Registration::operator=(Registration&& other) noexcept {
  if (this != &other) {
    Reset();
    // Leaving 0 behind keeps the moved-from object from unregistering the entry.
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void AdKeys::Registration::Reset() {
  if (id_ != 0) std::erase_if(Registry(), [id = id_](const Entry& e) { return e.id == id; });
  id_ = 0;
}

AdKeys::Registration AdKeys::RegisterDerived(Factory factory) {
  static int lastId = 0;
  Registry().push_back({++lastId, std::move(factory)});
  return Registration(lastId);
}

std::shared_ptr<AdKeys> AdKeys::Instantiate() {
  for (const Entry& e : Registry())
    if (e.factory)
      if (auto keys = e.factory()) return keys;
  engine::Debug::LogError("AdKeys の派生クラスが見当たりません。");
  return std::make_shared<AdKeys>();
}

}  // namespace Orvane::HyperCasual
