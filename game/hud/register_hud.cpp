#include "game/hud/register_hud.h"

#include "engine/core/reflection.h"
#include "game/effects/effect_manager.h"
#include "game/effects/explosion.h"
#include "game/effects/markers.h"
#include "game/effects/object_hit_effect.h"
#include "game/effects/rigidbody_event.h"
#include "game/effects/simple_movers.h"
#include "game/effects/toy_hand.h"
#include "game/hud/kill_count.h"
#include "game/hud/level_complete.h"
#include "game/hud/main_ui.h"
#include "game/windows/text_outline.h"

void RegisterHudAndEffectTypes() {
  auto& r = engine::TypeRegistry::Global();
  r.RegisterEnum<UI_KillCountType>("UI_KillCountType", {{"CoinHeader", UI_KillCountType::CoinHeader},
                                                        {"NaguraHeader", UI_KillCountType::NaguraHeader},
                                                        {"SlotHeader", UI_KillCountType::SlotHeader},
                                                        {"None", UI_KillCountType::None}});
  r.RegisterRecord<KillCountUiInfo>("KillCountUiInfo");
  r.RegisterComponent<KillCount>("KillCount");
  r.RegisterComponent<LevelComplete>("LevelComplete");
  r.RegisterComponent<MainUi>("MainUi");
  r.RegisterComponent<TextOutline>("TextOutline");  // the HUD's texts carry one

  r.RegisterComponent<EffectManager>("EffectManager");
  r.RegisterComponent<ObjectHitEffect>("ObjectHitEffect");
  r.RegisterComponent<Explosion>("Explosion");
  r.RegisterComponent<Explosive>("Explosive");
  r.RegisterComponent<Gimic>("Gimic");
  r.RegisterComponent<Breakable>("Breakable");
  r.RegisterComponent<DeathTrigger>("DeathTrigger");
  r.RegisterComponent<DebugKit>("DebugKit");
  r.RegisterComponent<DebugResources>("DebugResources");
  r.RegisterComponent<RigidbodyEvent>("RigidbodyEvent");
  r.RegisterComponent<ToyHand>("ToyHand");
  r.RegisterComponent<SimpleMoveLoop>("SimpleMoveLoop");
  r.RegisterComponent<SimpleRotation>("SimpleRotation");
  r.RegisterComponent<HydeEditor>("HydeEditor");
  r.RegisterComponent<HydeRender>("HydeRender");
}
