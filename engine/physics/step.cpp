// The physics step: push transforms, step Bullet, write poses back, gather and deliver contacts.

#include <algorithm>
#include <cstdlib>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/type_builder.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/detail/bullet.h"
#include "engine/physics/joints.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

// The body's object wins over the collider's, so a hit on a child collider reports the object that
// carries the body. Null when neither is left.
Transform* Collision::transform() const {
  if (rigidbody) return &rigidbody->transform();
  return collider ? &collider->transform() : nullptr;
}

Transform* RaycastHit::transform() const {
  if (Rigidbody* rb = rigidbody.get()) return &rb->transform();
  Collider* c = collider.get();
  return c ? &c->transform() : nullptr;
}

namespace physics_detail {
namespace {

// The typeid of a reference is that of the object's real class, so a derived component is looked
// up under its own type. Types that are not registered get a name made from the typeid.
std::string TypeName(const Component& c) {
  if (const TypeInfo* info = TypeRegistry::Global().Find(typeid(c))) return info->name;
  return TypeNameOf(typeid(c));
}

const char* EventName(EventKind kind, bool trigger) {
  static const char* names[2][3] = {{"OnCollisionEnter", "OnCollisionStay", "OnCollisionExit"},
                                    {"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"}};
  // The cast needs EventKind to count enter, stay, exit from 0, in the order of the table's
  // columns.
  return names[trigger ? 1 : 0][static_cast<int>(kind)];
}

// Whether any component of `go` listens; rescanned only when its component list changed.
bool HasListeners(const GameObject& go, ListenerCache& cache, bool trigger) {
  if (cache.version != go.componentsVersion()) {
    cache.version = go.componentsVersion();
    // One scan fills both flags whatever `trigger` asks for. Sync relies on this when it reads
    // listeners.trigger right after asking about collisions.
    cache.collision = cache.trigger = false;
    for (auto& c : go.components()) {
      cache.collision = cache.collision || dynamic_cast<CollisionListener*>(c.get()) != nullptr;
      cache.trigger = cache.trigger || dynamic_cast<TriggerListener*>(c.get()) != nullptr;
    }
  }
  return trigger ? cache.trigger : cache.collision;
}

// Origins may differ by less than 1e-6 (1e-12 is the squared length). The dot product is taken
// absolute because q and -q are the same rotation.
bool SameTransform(const btTransform& a, const btTransform& b) {
  return (a.getOrigin() - b.getOrigin()).length2() < 1e-12f &&
         std::abs(std::abs(a.getRotation().dot(b.getRotation())) - 1.0f) < 1e-7f;
}

}  // namespace

// ---- before the step ----

void WorldImpl::Sync() {
  // A joint without a constraint is tried again on each sync until TryCreateJoint gives it one.
  for (auto& j : joints)
    if (!j->constraint) TryCreateJoint(*j);

  bool refilter = false;
  for (std::size_t i = 0; i < colliders.size(); ++i) {
    ColliderEntry& e = *colliders[i];
    const GameObject& go = *e.gameObject;
    const Transform& tr = *e.transform;
    bool heardCollision = HasListeners(go, e.listeners, false);
    bool heardTrigger = e.listeners.trigger;
    // DeliverSide also calls the components of the body's object when that is not the collider's
    // own, so a listener there counts as hearing for this collider.
    if (e.body && e.body->gameObject != &go) {
      const GameObject& bodyObject = *e.body->gameObject;
      heardCollision = HasListeners(bodyObject, e.body->listeners, false) || heardCollision;
      heardTrigger = heardTrigger || e.body->listeners.trigger;
    }
    // Resting pairs keep the points they had only while the same sides listen.
    if (heardCollision != e.heardCollision || heardTrigger != e.heardTrigger) contactsStale = true;
    e.heardCollision = heardCollision;
    e.heardTrigger = heardTrigger;
    // The refresh of all filters waits until the loop is done, so many layer changes in one step
    // cost a single refresh.
    if (go.layer() != e.layer) {
      e.layer = go.layer();
      if (e.body) UpdateMasks(*e.body);
      refilter = true;
    }
    // An unmoved collider skips the rest, which is why listeners and layer are compared above this
    // line.
    if (tr.version() == e.syncedVersion) continue;
    // The scale is compared without its sign: going from 1 to -1 on an axis does not rebuild the
    // shape, going from 1 to 2 does.
    const Vector3 scale = glm::abs(tr.lossyScale());
    if (glm::any(glm::greaterThan(glm::abs(scale - e.bakedScale), Vector3(1e-6f)))) {
      RebuildCollider(e);
      continue;
    }
    if (e.object) {
      // What rested on a static collider that moves must not sleep on where it was (and, awake,
      // has its pairs read again after the step).
      if (!e.body && !e.trigger) WakeTouching(e.object.get());
      e.object->setWorldTransform(ColliderFrame(e));
      world.updateSingleAabb(e.object.get());
    } else if (e.body) {
      // Only a move relative to the body's frame touches the shape. A collider whose pose in that
      // frame is unchanged is merely marked as synced.
      const btTransform local = BodyFrame(*e.body).inverse() * ColliderFrame(e);
      if (!SameTransform(local, e.localInBody)) {
        e.localInBody = local;
        BodyEntry& b = *e.body;
        if (b.direct) {
          RebuildBody(b);
        } else {
          // The child is found by its shape pointer. The last argument makes Bullet recompute the
          // compound's local bounds, which the AABB update below depends on.
          for (int k = 0; k < b.compound->getNumChildShapes(); ++k)
            if (b.compound->getChildShape(k) == e.shape.get()) b.compound->updateChildTransform(k, local, true);
          world.updateSingleAabb(b.body.get());
        }
      }
    }
    e.syncedVersion = tr.version();
  }
  if (refilter) RefreshAllFilters();

  for (auto& owned : bodies) {
    BodyEntry& b = *owned;
    // WriteBack stores the version left by its own write, so a different version here means the
    // transform was moved from elsewhere.
    if (b.transform->version() != b.syncedVersion) Teleport(b);
  }
}

void WorldImpl::PrepareStep(float dt) {
  for (auto& owned : bodies) {
    BodyEntry& b = *owned;
    btRigidBody& body = *b.body;
    // Bullet reads the manifolds of awake bodies during the step: their pairs are read after it.
    if (body.isActive()) body.setUserIndex2(gatherStamp);
    // Damping is applied for a given step length, so it is set again only when dt differs from the
    // one last used.
    if (b.dampingStep != dt) ApplyDamping(b, dt);
    if ((b.hasMovePosition || b.hasMoveRotation) && b.rb->isKinematic()) {
      const Transform& t = b.rb->transform();
      // A target may have only one half: MovePosition alone keeps the transform's rotation,
      // MoveRotation alone keeps its position.
      const Quaternion q = b.hasMoveRotation ? b.moveRotation : t.rotation();
      const Vector3 p = b.hasMovePosition ? b.movePosition : t.position();
      // Bullet places a body by its centre of mass, not by the object's origin. With target (10,
      // 0, 0), com (0, 1, 0) and no rotation, the Bullet origin becomes (10, 1, 0).
      const btTransform target(ToBt(q), ToBt(p + q * b.com));
      // The interpolation pose stays where the body was, so Bullet gives it the sweep's velocity.
      b.preStepVelocity = FromBt(target.getOrigin() - body.getWorldTransform().getOrigin()) / dt;
      body.setWorldTransform(target);
      world.updateSingleAabb(&body);
    } else {
      // Saved now because the solver changes the velocity during the step, while listeners are
      // told the speed from before the impact.
      b.preStepVelocity = FromBt(body.getLinearVelocity());
    }
  }
}

void WorldImpl::Step(float dt) {
  inStep = true;
  Sync();
  PrepareStep(dt);
  // This is a global of Bullet, shared by every world in the process, so it is set right before
  // this world steps.
  gDeactivationTime = sleepTime;
  // With 0 substeps Bullet makes one step of exactly dt and keeps no remainder for later calls.
  world.stepSimulation(dt, 0, dt);
  // Cleared before delivery, so callbacks run outside the step; inDispatch marks that phase
  // instead.
  inStep = false;
  lastStep = dt;
  CheckBrokenJoints(dt);
  // Poses are written before Deliver, so listeners see the transforms as they are after the step.
  WriteBack();
  GatherContacts();
  Deliver();
}

// ---- after the step ----

void WorldImpl::WriteBack() {
  writeBack.clear();
  bool mixedDepths = false;
  for (auto& owned : bodies) {
    BodyEntry& b = *owned;
    // Kinematic bodies never sleep; they moved only when told to.
    const btRigidBody& body = *b.body;
    const bool moved = body.isActive() && (!body.isKinematicObject() || b.hasMovePosition || b.hasMoveRotation);
    if (!moved) continue;
    // Comparing with the first entry is enough: the depths are mixed exactly when one of them
    // differs from it. Bodies of one depth need no sort.
    if (!writeBack.empty() && writeBack.front().first != b.depth) mixedDepths = true;
    writeBack.emplace_back(b.depth, &b);
  }
  // Parents first, so a child's pose is written after the parent moved it.
  if (mixedDepths)
    std::sort(writeBack.begin(), writeBack.end(), [](const auto& x, const auto& y) {
      // std::sort is not stable, so the serial decides between equal depths and keeps the order
      // fixed.
      return x.first != y.first ? x.first < y.first : x.second->serial < y.second->serial;
    });
  for (auto& [depth, bp] : writeBack) {
    BodyEntry& b = *bp;
    btRigidBody& body = *b.body;
    Transform& t = *b.transform;
    const btTransform& w = body.getWorldTransform();
    const Quaternion q = FromBt(w.getRotation());
    // Undoes the offset added in PrepareStep: a Bullet origin of (10, 1, 0) with com (0, 1, 0) and
    // no rotation gives the object (10, 0, 0).
    t.SetPositionAndRotation(FromBt(w.getOrigin()) - q * b.com, q);
    // A move target lasts one step. Left set, it would make a kinematic body count as moved again.
    b.hasMovePosition = b.hasMoveRotation = false;
    // Setting the pose changes the transform's version. Unless the new one is stored, here and for
    // the solids, the next Sync would take this write for an outside move and teleport the body.
    b.syncedVersion = t.version();
    for (ColliderEntry* s : b.solids) s->syncedVersion = s->transform->version();
    if (!b.triggers.empty()) PlaceTriggers(b);
    if (!body.isKinematicObject()) {
      const btVector3 av = body.getAngularVelocity();
      const float max = b.rb->maxAngularVelocity();
      // Scales the vector and keeps its axis: at a limit of 7, a spin of 14 rad/s is multiplied by
      // 0.5. The length cannot be zero here, since its square is above max * max.
      if (av.length2() > max * max) body.setAngularVelocity(av * (max / av.length()));
    }
  }
}

// Works in three passes: touching manifolds go into `raw`, runs of the same collider pair become
// one record in `fresh`, and these are merged with the resting pairs of `previous` into `current`.
void WorldImpl::GatherContacts() {
  // A manifold whose two objects slept through the step was not touched by Bullet: unless a
  // collider, body, filter or listener changed, its pair is the one of the last step.
  const bool carry = !contactsStale;
  // Cleared before the reading starts, so a change flagged afterwards, such as from a callback,
  // forces a full read in the next step.
  contactsStale = false;
  raw.clear();
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    if (carry && Resting(m->getBody0()) && Resting(m->getBody1())) continue;
    const int n = m->getNumContacts();
    int first = -1;
    // A manifold can hold points whose surfaces are still apart; the pair counts as touching only
    // if one point is nearer than kContactOffset.
    for (int k = 0; k < n && first < 0; ++k)
      if (m->getContactPoint(k).getDistance() < kContactOffset) first = k;
    if (first < 0) continue;
    const btManifoldPoint& pt = m->getContactPoint(first);
    ColliderEntry* c0 = ColliderOf(m->getBody0(), pt.m_index0);
    ColliderEntry* c1 = ColliderOf(m->getBody1(), pt.m_index1);
    if (!c0 || !c1 || c0 == c1 || !ShouldCollide(*c0, *c1)) continue;
    // The lower serial becomes side A, so a pair has the same key in every step whichever way
    // Bullet orders it. Serials 9 and 4 are stored as (4, 9) with swapped set.
    if (c0->serial < c1->serial)
      raw.push_back({c0->serial, c1->serial, c0, c1, m, i, false});
    else
      raw.push_back({c1->serial, c0->serial, c1, c0, m, i, true});
  }
  // Manifold order is Bullet's; sorting by the colliders' serials makes delivery independent of
  // it (std::sort: no buffer to allocate, and the keys are unique).
  std::sort(raw.begin(), raw.end());

  previousPoints.swap(points);  // the points of `previous`, for pairs carried over
  points.clear();
  fresh.clear();
  for (std::size_t i = 0; i < raw.size();) {
    // Equal keys are adjacent after the sort, so [i, end) holds all manifolds of one pair: if
    // raw[4] to raw[6] match, end is 7 and one record results.
    std::size_t end = i + 1;
    while (end < raw.size() && raw[end].serialA == raw[i].serialA && raw[end].serialB == raw[i].serialB) ++end;
    ColliderEntry* a = raw[i].a;
    ColliderEntry* b = raw[i].b;
    PairRecord p;
    p.serialA = a->serial;
    p.serialB = b->serial;
    // The record lives on as `previous` into the next step, when a collider may be gone;
    // DeliverSide therefore tests each reference before use.
    p.a = a->ref;
    p.b = b->ref;
    p.bodyA = a->body ? a->body->ref : Ref<Rigidbody>();
    p.bodyB = b->body ? b->body->ref : Ref<Rigidbody>();
    p.objectA = raw[i].swapped ? raw[i].manifold->getBody1() : raw[i].manifold->getBody0();
    p.objectB = raw[i].swapped ? raw[i].manifold->getBody0() : raw[i].manifold->getBody1();
    p.trigger = a->trigger || b->trigger;
    p.velocityA = a->body ? a->body->preStepVelocity : Vector3(0, 0, 0);
    p.velocityB = b->body ? b->body->preStepVelocity : Vector3(0, 0, 0);
    p.heard = p.trigger ? (a->heardTrigger || b->heardTrigger) : (a->heardCollision || b->heardCollision);
    p.firstPoint = static_cast<std::uint32_t>(points.size());
    // Points and impulses are read only for pairs somebody listens to. The record is stored
    // regardless, because Deliver finds enter and exit by comparing lists.
    if (!p.trigger && p.heard) {
      for (std::size_t r = i; r < end; ++r) {
        const btPersistentManifold* m = raw[r].manifold;
        // Bullet's normal points from its second object towards its first. The sign turns it so
        // that it points from b towards a.
        const float sign = raw[r].swapped ? -1.0f : 1.0f;
        for (int k = 0; k < m->getNumContacts(); ++k) {
          const btManifoldPoint& pt = m->getContactPoint(k);
          if (pt.getDistance() >= kContactOffset) continue;
          ContactPoint cp;
          cp.point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
          cp.normal = FromBt(pt.m_normalWorldOnB) * sign;
          cp.separation = pt.getDistance();
          cp.thisCollider = a->collider;
          cp.otherCollider = b->collider;
          points.push_back(cp);
          p.impulse += pt.getAppliedImpulse();
          p.impulseNormal += cp.normal * pt.getAppliedImpulse();
        }
      }
    }
    p.pointCount = static_cast<std::uint32_t>(points.size()) - p.firstPoint;
    // The normals were summed weighted by impulse: 3 along y and 1 along x give (1, 3, 0),
    // normalized to about (0.32, 0.95, 0), with a total impulse of 4. The test keeps a zero sum
    // from being normalized.
    if (p.impulse > 0) p.impulseNormal = Vec3::Normalized(p.impulseNormal);
    fresh.push_back(p);
    i = end;
  }

  current.clear();
  if (!carry) {
    current.swap(fresh);
  } else {
    // Both lists are in pair order, and a pair is in at most one of them: its objects either
    // both rested or not.
    std::size_t f = 0;
    for (const PairRecord& p : previous) {
      // A pair that is not resting was read anew if it still touches. If it is missing from
      // `fresh` too, it drops out here and Deliver reports its exit.
      if (!Resting(p.objectA) || !Resting(p.objectB)) continue;
      while (f < fresh.size() && fresh[f] < p) current.push_back(fresh[f++]);
      PairRecord& kept = current.emplace_back(p);
      kept.velocityA = kept.velocityB = Vector3(0, 0, 0);  // sleeping bodies stand still
      // The points move to a new place in the rebuilt array: a pair with 4 points from index 10,
      // copied when `points` holds 6, now starts at 6.
      kept.firstPoint = static_cast<std::uint32_t>(points.size());
      points.insert(points.end(), previousPoints.begin() + p.firstPoint,
                    previousPoints.begin() + p.firstPoint + p.pointCount);
    }
    current.insert(current.end(), fresh.begin() + static_cast<std::ptrdiff_t>(f), fresh.end());
  }
  // PrepareStep gives the new stamp to awake bodies only, so a sleeping one keeps an older value.
  // The sum is unsigned because signed overflow is undefined.
  gatherStamp = static_cast<int>(static_cast<unsigned>(gatherStamp) + 1u);  // wraps after years of steps
}

// Moves the collider's pairs from `previous` to endedByRemoval. The next Deliver sends their exits
// from there, and having left `previous` they are not reported twice.
void WorldImpl::EndContactsOf(std::uint64_t serial) {
  // Deliver is walking `previous` at this time, so erasing from it must wait until the walk is
  // over.
  if (inDispatch) {
    pendingEnds.push_back(serial);
    return;
  }
  auto involved = [serial](const PairRecord& p) { return p.serialA == serial || p.serialB == serial; };
  for (const PairRecord& p : previous)
    if (involved(p)) endedByRemoval.push_back(p);
  previous.erase(std::remove_if(previous.begin(), previous.end(), involved), previous.end());
}

void WorldImpl::Deliver() {
  inDispatch = true;
  // Pairs ended by removals since the last step go first: they ended earlier.
  std::vector<PairRecord> ended;
  ended.swap(endedByRemoval);
  for (const PairRecord& p : ended) DeliverPair(p, EventKind::Exit);
  ended.clear();
  if (endedByRemoval.empty()) endedByRemoval.swap(ended);  // keep the capacity

  // Walks two sorted lists in step. With previous (1,2), (1,5) and current (1,5), (3,4) it sends
  // exit for (1,2), stay for (1,5) and enter for (3,4).
  std::size_t i = 0, j = 0;
  while (i < previous.size() || j < current.size()) {
    if (j == current.size() || (i < previous.size() && previous[i] < current[j])) {
      DeliverPair(previous[i++], EventKind::Exit);
    } else if (i == previous.size() || current[j] < previous[i]) {
      DeliverPair(current[j++], EventKind::Enter);
    } else {
      // Enter and exit are rare and always checked; a stay nobody listened to is skipped.
      if (current[j].heard) DeliverPair(current[j], EventKind::Stay);
      ++j;
      ++i;
    }
  }
  previous.swap(current);
  // Must be cleared before the loop below, or EndContactsOf would append to the list being walked.
  // The swap comes first too, so the removals apply to this step's pairs.
  inDispatch = false;
  for (std::uint64_t serial : pendingEnds) EndContactsOf(serial);
  pendingEnds.clear();
}

// Each side looks up its colliders anew: if a callback on A destroys B, B's side is skipped, and
// if A destroys itself, B is still told, with a null other.
void WorldImpl::DeliverPair(const PairRecord& p, EventKind kind) {
  DeliverSide(p, kind, true);
  DeliverSide(p, kind, false);
}

void WorldImpl::DeliverSide(const PairRecord& p, EventKind kind, bool sideA) {
  Collider* self = (sideA ? p.a : p.b).get();
  if (!self) return;
  Collider* other = (sideA ? p.b : p.a).get();
  Rigidbody* selfBody = (sideA ? p.bodyA : p.bodyB).get();

  GameObject* targets[2] = {&self->gameObject(), nullptr};
  ListenerCache scratch[2];
  // A collider or body without an entry has no stored cache, so a local one is used and its object
  // is scanned for this call.
  ListenerCache* caches[2] = {self->entry() ? &self->entry()->listeners : &scratch[0], &scratch[1]};
  if (selfBody && &selfBody->gameObject() != targets[0]) {
    targets[1] = &selfBody->gameObject();
    if (selfBody->entry()) caches[1] = &selfBody->entry()->listeners;
  }

  Collision collision;
  bool collisionBuilt = false;
  // Runs at most once per side, and only when a collision listener is found; the other listeners
  // of the side share the result.
  auto build = [&] {
    if (collisionBuilt) return;
    collisionBuilt = true;
    collision.collider = other;
    collision.rigidbody = (sideA ? p.bodyB : p.bodyA).get();
    collision.gameObject = other ? &other->gameObject() : nullptr;
    collision.thisCollider = self;
    const Vector3 vSelf = sideA ? p.velocityA : p.velocityB;
    const Vector3 vOther = sideA ? p.velocityB : p.velocityA;
    // A body that fell at (0, -5, 0) onto a static collider is told (0, 5, 0); the static side is
    // told (0, -5, 0).
    collision.relativeVelocity = vOther - vSelf;
    collision.impulse = p.impulseNormal * p.impulse * (sideA ? 1.0f : -1.0f);
    // An exit carries no contacts: its record comes from the previous step, and its firstPoint
    // does not index the array as rebuilt since.
    if (kind == EventKind::Exit || p.pointCount == 0) return;
    if (sideA) {
      collision.contacts = std::span<const ContactPoint>(points.data() + p.firstPoint, p.pointCount);
    } else {
      // Side B needs its own copy with normals and colliders turned round. The buffer is reused by
      // later pairs, so the span is good only during the callback.
      flipped.assign(points.begin() + p.firstPoint, points.begin() + p.firstPoint + p.pointCount);
      for (ContactPoint& cp : flipped) {
        cp.normal = -cp.normal;
        std::swap(cp.thisCollider, cp.otherCollider);
      }
      collision.contacts = std::span<const ContactPoint>(flipped.data(), flipped.size());
    }
  };

  for (int t = 0; t < 2; ++t) {
    GameObject* go = targets[t];
    if (!go || !go->activeInHierarchy()) continue;
    if (!HasListeners(*go, *caches[t], p.trigger)) continue;
    const std::size_t count = go->components().size();
    // The count is fixed beforehand, so components added by a callback do not hear this event; the
    // second test covers a list that became shorter.
    for (std::size_t k = 0; k < count && k < go->components().size(); ++k) {
      Component* c = go->components()[k].get();
      try {
        if (p.trigger) {
          auto* l = dynamic_cast<TriggerListener*>(c);
          if (!l) continue;
          if (kind == EventKind::Enter) l->OnTriggerEnter(other);
          else if (kind == EventKind::Stay) l->OnTriggerStay(other);
          else l->OnTriggerExit(other);
        } else {
          auto* l = dynamic_cast<CollisionListener*>(c);
          if (!l) continue;
          build();
          if (kind == EventKind::Enter) l->OnCollisionEnter(collision);
          else if (kind == EventKind::Stay) l->OnCollisionStay(collision);
          else l->OnCollisionExit(collision);
        }
      } catch (const std::exception& ex) {
        // An exception is logged and reported, and the loop goes on, so one failing listener does
        // not keep the event from the others.
        const std::string where = "at " + TypeName(*c) + "." + EventName(kind, p.trigger) + " on '" +
                                  go->transform().GetPath() + "'";
        Debug::LogException(ex, where);
        if (owner.scene().onCallbackException) owner.scene().onCallbackException(where);
      } catch (...) {
        const std::string where = "at " + TypeName(*c) + "." + EventName(kind, p.trigger) + " on '" +
                                  go->transform().GetPath() + "'";
        Debug::LogException("unknown exception", where);
        if (owner.scene().onCallbackException) owner.scene().onCallbackException(where);
      }
      // A callback may have destroyed this side at once.
      if (!(sideA ? p.a : p.b).get()) return;
    }
  }
}

}  // namespace physics_detail
}  // namespace engine
