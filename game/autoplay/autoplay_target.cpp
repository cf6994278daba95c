/*
 * Binds the marker's fields to the names reflection knows them by; a field not listed here stays
 * unreflected.
 */
#include "game/autoplay/autoplay_target.h"

#include "engine/core/type_builder.h"

void AutoplayTarget::Reflect(engine::TypeBuilder<AutoplayTarget>& t) {
  t.Field("order", &AutoplayTarget::order)
      .Field("after", &AutoplayTarget::after)
      .Field("strikes", &AutoplayTarget::strikes)
      .Field("pause", &AutoplayTarget::pause)
      .Field("offset", &AutoplayTarget::offset);
}
