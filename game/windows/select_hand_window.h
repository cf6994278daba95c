// The select-hand window: lists every hand of the catalogue while a level runs. An owned hand is
// worn at once; a skipped hand, or one whose advertisement level has passed, can be had for a
// rewarded advertisement; any other is greyed with the level at which it will be offered. Game
// time is frozen while the window is open.
#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/data/hand_master.h"
#include "game/windows/ui_button.h"

class SelectHandWindow;

// One entry of the window. It draws nothing: it is only the clickable area of the item.
class SelectHandItem : public engine::Graphic {
 public:
  enum class State { Owned, Obtainable, Locked };

  engine::Ref<engine::Image> getButtonImage;       // its object is the get button shown or hidden
  engine::Ref<engine::GameObject> unlockLevelObject;
  engine::Ref<engine::Text> unlockLevelText;
  engine::Ref<engine::Image> handImage;
  engine::Ref<engine::GameObject> wornObject;  // optional: marks the hand being worn
  std::shared_ptr<HandMaster> handMaster;
  engine::Ref<SelectHandWindow> window;
  bool skipped = false;  // obtainable by a rewarded advertisement

  // Binds the item and derives its state and visuals from Main::user.
  void Initialize(SelectHandWindow& owner, std::shared_ptr<HandMaster> entry);
  // The item's click: wears an owned hand and closes the window (not saved here).
  void OnSelected();
  // The get button: plays a rewarded advertisement and, when it pays, unlocks and wears the hand.
  void OnGetButtonClicked();
  // White while an advertisement is ready, half grey otherwise.
  void UpdateGetButtonColor();

  State state() const;

  void SetVerticesDirty() override {}
  void SetMaterialDirty() override {}

  static void Reflect(engine::TypeBuilder<SelectHandItem>& t);

 protected:
  void OnPopulateMesh(engine::VertexHelper& vh) override { vh.Clear(); }
  void Update() override;

 private:
  engine::Routine CoGet();
  bool getting_ = false;
};

// Lays the active children of its object out in a grid of fixed cells, row by row from the top
// centre. The engine has no layout groups; the window's content needs one.
class UiGridLayout : public engine::Component {
 public:
  engine::Vector2 cellSize{300, 340};
  engine::Vector2 spacing{30, 30};
  int columns = 3;
  float paddingTop = 20;

  void Arrange();

  static void Reflect(engine::TypeBuilder<UiGridLayout>& t);

 protected:
  void LateUpdate() override { Arrange(); }
};

// Shows the worn hand's picture on its image (the select-hand button's icon).
class WornHandIcon : public engine::Component {
 public:
  static void Reflect(engine::TypeBuilder<WornHandIcon>&) {}

 protected:
  void Update() override;

 private:
  std::string shown_;
};

class SelectHandWindow : public engine::Component {
 public:
  engine::Ref<engine::GameObject> selectHandItemTemplate;
  engine::Ref<engine::Transform> contentRoot;
  engine::Ref<UiButton> closeButton;
  bool selected = false;
  // Items whose advertisement is under way: closing now would lose a reward being earned.
  int adsRunning = 0;

  // Runs the window until it closes; a chosen hand is in Main::user.handName.
  virtual engine::Routine Open();
  void OnHandSelected() { selected = true; }

  static void Reflect(engine::TypeBuilder<SelectHandWindow>& t);
};
