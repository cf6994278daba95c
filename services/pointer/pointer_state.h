// PointerState: one record per pointer id with its current and previous positions and whether it
// is pressed. Its owner feeds it pointer downs and ups and rolls the positions once a frame from a
// FullScreenInputHandler; the deltas are then the movement since the previous roll.
#pragma once

#include <deque>

#include "engine/math/math.h"

namespace Orvane {

class FullScreenInputHandler;

// Read access to one pointer's record. Positions are screen pixels and normalised positions (pixels
// divided by the screen's shorter side).
class IPointer {
 public:
  virtual ~IPointer() = default;
  virtual engine::Vector2 ScreenPosition() const = 0;
  virtual engine::Vector2 NormalizedScreenPosition() const = 0;
  virtual engine::Vector2 PrevScreenPosition() const = 0;
  virtual engine::Vector2 PrevNormalizedScreenPosition() const = 0;
  virtual engine::Vector2 ScreenPositionDelta() const = 0;
  virtual engine::Vector2 NormalizedScreenPositionDelta() const = 0;
  virtual bool Down() const = 0;
};

class PointerState {
 public:
  // A new record is at (0, 0) in both units, previous positions too, and not down.
  class Pointer : public IPointer {
   public:
    explicit Pointer(int id) : id_(id) {}

    int Id() const { return id_; }
    engine::Vector2 ScreenPosition() const override { return screen_; }
    engine::Vector2 NormalizedScreenPosition() const override { return normalized_; }
    engine::Vector2 PrevScreenPosition() const override { return prevScreen_; }
    engine::Vector2 PrevNormalizedScreenPosition() const override { return prevNormalized_; }
    engine::Vector2 ScreenPositionDelta() const override { return screen_ - prevScreen_; }
    engine::Vector2 NormalizedScreenPositionDelta() const override { return normalized_ - prevNormalized_; }
    bool Down() const override { return down_; }

    // Pressed here: current and previous positions both set, so the delta starts at zero.
    void OnDown(engine::Vector2 screenPosition, engine::Vector2 normalizedScreenPosition);
    // Released; the positions stay.
    void OnUp() { down_ = false; }
    // The roll: current becomes previous, then the given position becomes current.
    void UpdatePosition(engine::Vector2 screenPosition, engine::Vector2 normalizedScreenPosition);

   private:
    int id_;
    engine::Vector2 screen_{0, 0};
    engine::Vector2 normalized_{0, 0};
    engine::Vector2 prevScreen_{0, 0};
    engine::Vector2 prevNormalized_{0, 0};
    bool down_ = false;
  };

  // True as soon as one record is down.
  bool AnyDown() const;
  // Every record, in order of first mention; records are never removed.
  const std::deque<Pointer>& GetPointers() const { return pointers_; }

  // Each of these creates the record of an id it has not seen.
  void OnDown(int pointerId, engine::Vector2 screenPosition, engine::Vector2 normalizedScreenPosition);
  void OnUp(int pointerId);
  // Rolls every pointer the handler knows, in its order; Down is left alone.
  void UpdatePositions(const FullScreenInputHandler& handler);
  // The record stays where it is while the state lives (later ids do not move it).
  Pointer& GetPointer(int pointerId);

 private:
  std::deque<Pointer> pointers_;
};

}  // namespace Orvane
