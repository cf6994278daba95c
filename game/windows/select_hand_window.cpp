/*
 * Runs the hand choice that freezes the game: Open builds one item per entry of
 * Main::master.hands, holds the time scale at 0 and yields until a hand is chosen or the close
 * button is clicked. Items answer through two fields of the window, `selected` to end the loop and
 * `adsRunning` to hold back the close button while an advertisement shows. Ownership and the worn
 * hand live in Main::user, which the items update and the worn-hand icon polls.
 */
#include "game/windows/select_hand_window.h"

#include <algorithm>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/main/main.h"
#include "game/windows/rewarded_ads.h"
#include "game/windows/ui_button.h"

namespace {

bool Contains(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

constexpr engine::Color kLockedGrey{0.3f, 0.3f, 0.3f, 1};
constexpr engine::Color kNotReadyGrey{0.5f, 0.5f, 0.5f, 1};

}  // namespace

void SelectHandItem::Reflect(engine::TypeBuilder<SelectHandItem>& t) {
  ReflectGraphic(t);
  t.Field("getButtonImage", &SelectHandItem::getButtonImage)
      .Field("unlockLevelObject", &SelectHandItem::unlockLevelObject)
      .Field("unlockLevelText", &SelectHandItem::unlockLevelText)
      .Field("handImage", &SelectHandItem::handImage)
      .Field("wornObject", &SelectHandItem::wornObject)
      .Method("OnSelected", &SelectHandItem::OnSelected)
      .Method("OnGetButtonClicked", &SelectHandItem::OnGetButtonClicked);
}

// Ownership is read live from Main::user, while `skipped` is the value Initialize worked out and
// CoGet clears.
SelectHandItem::State SelectHandItem::state() const {
  if (!handMaster) return State::Locked;
  if (Contains(Main::user.handNames, handMaster->name)) return State::Owned;
  return skipped ? State::Obtainable : State::Locked;
}

// Needs a non-null entry, since its name is read at once.
void SelectHandItem::Initialize(SelectHandWindow& owner, std::shared_ptr<HandMaster> entry) {
  handMaster = std::move(entry);
  window = engine::Ref<SelectHandWindow>(&owner);
  const std::string& name = handMaster->name;
  const UserData& user = Main::user;
  const bool owned = Contains(user.handNames, name);
  // Strictly passed: at adLevel itself the hand is still locked. -1 means never for an
  // advertisement, so a free-only hand waits for its free offer.
  const int adLevel = handMaster->adLevel;
  // With adLevel 5, a player at level 5 still finds the hand locked and at level 6 gets the
  // button. A name in skippedHandNames gets it at any level.
  skipped = !owned && (Contains(user.skippedHandNames, name) || (adLevel != -1 && adLevel < user.level));
  const bool locked = !owned && !skipped;

  if (engine::GameObject* label = unlockLevelObject.get()) label->SetActive(locked);
  if (engine::Text* text = unlockLevelText.get()) text->setText("Lv." + std::to_string(adLevel != -1 ? adLevel : handMaster->freeLevel));
  if (engine::Image* button = getButtonImage.get()) {
    button->gameObject().SetActive(skipped);
    // Scripted taps find objects by name: each get button has its hand's.
    button->gameObject().setName("GetButton_" + name);
  }
  UpdateGetButtonColor();
  if (engine::GameObject* mark = wornObject.get()) mark->SetActive(owned && user.handName == name);

  if (engine::Image* image = handImage.get()) {
    engine::Resources* resources = scene().GetSystem<engine::Resources>();
    std::shared_ptr<engine::Sprite> picture =
        resources ? resources->Load<engine::Sprite>("HandImages/Big/" + name) : nullptr;
    if (!picture) engine::Debug::LogWarning("SelectHandItem: no picture HandImages/Big/" + name);
    image->setSprite(std::move(picture));
    image->setColor(locked ? kLockedGrey : engine::Color::white());
  }
}

void SelectHandItem::Update() {
  // An advertisement can become ready while the window is open, so the get button is recoloured
  // each frame.
  if (skipped) UpdateGetButtonColor();
}

void SelectHandItem::UpdateGetButtonColor() {
  if (engine::Image* image = getButtonImage.get())
    image->setColor(RewardedAds::Current().Ready() ? engine::Color::white() : kNotReadyGrey);
}

// Ignores hands the player doesn't own. Setting `selected` makes Open leave its loop at its next
// step.
void SelectHandItem::OnSelected() {
  if (!handMaster || !Contains(Main::user.handNames, handMaster->name)) return;
  Main::user.handName = handMaster->name;
  if (SelectHandWindow* w = window.get()) w->selected = true;
}

void SelectHandItem::OnGetButtonClicked() {
  RewardedAds& ads = RewardedAds::Current();
  // A second press while the first advertisement runs would start a second show.
  if (!skipped || getting_ || !ads.Ready() || ads.Playing()) return;
  StartCoroutine(CoGet());
}

// adsRunning goes up before the show and down after it whatever the outcome, or the close button
// would stay dead. The window reference is fetched again after the yield because the window may be
// gone by then.
engine::Routine SelectHandItem::CoGet() {
  getting_ = true;
  if (SelectHandWindow* w = window.get()) ++w->adsRunning;
  RewardedAds& ads = RewardedAds::Current();
  co_yield ads.CoShow();
  ads.Load();
  getting_ = false;
  if (SelectHandWindow* w = window.get()) --w->adsRunning;
  // Read after Load, so an installed flow has to keep the last outcome when the next advertisement
  // is requested.
  if (!ads.LastReceived() || !handMaster) co_return;
  UserData& user = Main::user;
  const std::string& name = handMaster->name;
  user.handName = name;
  // The hand joins the owned list at most once and leaves the skipped one before the save, so both
  // lists are stored in agreement.
  if (!Contains(user.handNames, name)) user.handNames.push_back(name);
  std::erase(user.skippedHandNames, name);
  user.Save();
  skipped = false;
  if (SelectHandWindow* w = window.get()) w->selected = true;
}

void UiGridLayout::Arrange() {
  // At least one column, or the division below would be by zero.
  const int cols = std::max(1, columns);
  int index = 0;
  for (engine::Transform* child : transform().children()) {
    // Inactive children and those without a RectTransform take no cell, so they leave no gap.
    if (!child->gameObject().activeSelf()) continue;
    auto* rect = child->gameObject().GetComponent<engine::RectTransform>();
    if (!rect) continue;
    const int row = index / cols;
    const int col = index % cols;
    ++index;
    rect->SetAnchors({0.5f, 1}, {0.5f, 1});
    rect->pivot = {0.5f, 1};
    rect->sizeDelta = cellSize;
    // Columns are centred on the content: 3 columns with a cell width of 200 and spacing of 20 lie
    // at -220, 0 and 220. A last row that isn't full still fills from the left.
    rect->anchoredPosition = {(static_cast<float>(col) - static_cast<float>(cols - 1) / 2) * (cellSize.x + spacing.x),
                              -paddingTop - static_cast<float>(row) * (cellSize.y + spacing.y)};
  }
}

void WornHandIcon::Update() {
  const std::string& worn = Main::user.handName;
  if (worn.empty() || worn == shown_) return;
  // Recorded before the load, so a hand without a picture is tried once and not every frame.
  shown_ = worn;
  engine::Image* image = GetComponent<engine::Image>();
  engine::Resources* resources = scene().GetSystem<engine::Resources>();
  if (!image || !resources) return;
  if (auto picture = resources->Load<engine::Sprite>("HandImages/Big/" + worn)) image->setSprite(std::move(picture));
}

engine::Routine SelectHandWindow::Open() {
  gameObject().SetActive(true);
  selected = false;
  adsRunning = 0;
  engine::Transform* content = contentRoot.get();
  engine::GameObject* templ = selectHandItemTemplate.get();
  // Without these the window could not be answered and the game would stay frozen.
  if (!content || !templ || !closeButton) {
    engine::Debug::LogError("SelectHandWindow: no item template, content root or close button; the window stays shut");
    gameObject().SetActive(false);
    co_return;
  }
  for (const std::shared_ptr<HandMaster>& entry : Main::master.hands) {
    engine::GameObject& copy = scene().Instantiate(*templ, content, false);
    copy.setName("HandItem_" + entry->name);
    if (auto* item = copy.GetComponent<SelectHandItem>()) item->Initialize(*this, entry);
  }
  if (auto* grid = content->gameObject().GetComponent<UiGridLayout>()) grid->Arrange();
  time().setTimeScale(0);
  co_yield nullptr;
  for (;;) {
    UiButton* close = closeButton.get();
    if (!close || (close->justClicked() && adsRunning == 0) || selected) break;  // a vanished button closes too
    // Set again on each step, so a change of the time scale made elsewhere doesn't outlast it.
    time().setTimeScale(0);
    co_yield nullptr;
  }
  // The root is looked up again because it may have gone during the yields. The items are
  // destroyed so that the next Open doesn't add a second set to them.
  if (engine::Transform* root = contentRoot.get())
    for (engine::Transform* child : root->children()) scene().Destroy(child->gameObject());
  // Leaves the scale at 1, whatever it was before the window opened.
  time().setTimeScale(1);
  gameObject().SetActive(false);
}

void UiGridLayout::Reflect(engine::TypeBuilder<UiGridLayout>& t) {
  t.Field("cellSize", &UiGridLayout::cellSize)
      .Field("spacing", &UiGridLayout::spacing)
      .Field("columns", &UiGridLayout::columns)
      .Field("paddingTop", &UiGridLayout::paddingTop);
}

void SelectHandWindow::Reflect(engine::TypeBuilder<SelectHandWindow>& t) {
  t.Field("selectHandItemTemplate", &SelectHandWindow::selectHandItemTemplate)
      .Field("contentRoot", &SelectHandWindow::contentRoot)
      .Field("closeButton", &SelectHandWindow::closeButton)
      .Method("OnHandSelected", &SelectHandWindow::OnHandSelected);
}
