/*
 * Queues events and drains them in order to two receivers, Firebase and the attribution adapter.
 * Every AddEvent overload ends in the same one, which appends to the queue and tries to send
 * straight away; ManualUpdate repeats the attempt, so events held back during Firebase's start-up
 * leave once it has finished. Revenue and purchases also go directly to the attribution adapter,
 * without waiting in the queue.
 */
#include "services/analytics.h"

#include "engine/core/debug.h"
#include "services/adjust_wrapper.h"
#include "services/number_text.h"

#ifndef STRETCHY_VERSION
// Fallback used when the build does not define the version; it is then what the version parameter
// reports.
#define STRETCHY_VERSION "0.0.0"
#endif

namespace Orvane::HyperCasual {

namespace {

// Length of the UTF-8 sequence starting with `lead`; 1 for a byte that cannot start one.
std::size_t SequenceLength(std::string_view text, std::size_t i) {
  const unsigned char lead = static_cast<unsigned char>(text[i]);
  // The high bits of the lead byte give the length: 0xE2 >> 4 is 0xE, so 3 bytes.
  std::size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
  // A sequence cut off by the end of the text, or lacking a continuation byte below, counts as a
  // single byte, so the caller always advances and never reads past the end.
  if (i + n > text.size()) return 1;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
  return n;
}

}  // namespace

std::string Analytics::CutToUnits(std::string_view text, std::size_t maxUnits) {
  std::size_t units = 0, i = 0;
  while (i < text.size()) {
    const std::size_t n = SequenceLength(text, i);
    const std::size_t u = n == 4 ? 2 : 1;  // characters beyond the basic plane take a surrogate pair
    // With maxUnits 2, "a" followed by a 4-byte character stops here: 1 + 2 exceeds 2, so only "a"
    // is kept.
    if (units + u > maxUnits) break;
    units += u;
    i += n;
  }
  return std::string(text.substr(0, i));
}

Analytics::Analytics(engine::Ref<AdjustWrapper> adjust) : adjust_(adjust) {}

void Analytics::SetFirebase(std::shared_ptr<IFirebaseWrapper> firebase) { firebase_ = std::move(firebase); }

std::string Analytics::ApplicationVersion() { return STRETCHY_VERSION; }

void Analytics::Initialize(bool firstOpen) {
  // Queued ahead of the session start, and the queue keeps that order.
  if (firstOpen) AddEvent(std::string("ov_first_open"), {Param("version", ApplicationVersion())});
  AddEvent(std::string("ov_session_start"), {Param("version", ApplicationVersion())});
}

void Analytics::AddEvent(EventType eventType, std::optional<std::string> customEventName, std::vector<Param> parameters) {
  Event event;
  event.Type = eventType;
  if (eventType == EventType::Custom) event.CustomName = std::move(customEventName);
  event.Parameters = std::move(parameters);
  eventQueue_.push_back(std::move(event));
  TrySend();
}

void Analytics::AddEvent(EventType eventType, std::vector<Param> parameters) {
  AddEvent(eventType, std::nullopt, std::move(parameters));
}

void Analytics::AddEvent(std::string customEventName, std::vector<Param> parameters) {
  AddEvent(EventType::Custom, std::move(customEventName), std::move(parameters));
}

void Analytics::AddErrorEvent(std::string_view message) {
  AddEvent(std::string("ov_error"), {Param("arg", message)});
}

void Analytics::AddRevenueEvent(std::string_view userPlacement, double revenue, const std::optional<std::string>& networkName,
                                const std::optional<std::string>& adUnitId, const std::optional<std::string>& maxPlacement) {
  AddEvent(std::string("ov_revenue"), {Param("placement", userPlacement), Param("revenue", revenue)});
  // Sent at once, even while the event above is still queued; the adapter later receives that
  // event too, as a generic one.
  if (AdjustWrapper* adjust = adjust_.get()) adjust->SendMaxRevenueEvent(revenue, networkName, adUnitId, maxPlacement);
}

void Analytics::AddPurchaseEvent(const Store::Item& item) {
  AddEvent(std::string("ov_purchase"),
           {Param("id", item.id), Param("price", item.localizedPrice), Param("currency", item.currencyCode)});
  if (AdjustWrapper* adjust = adjust_.get()) adjust->SendPurchaseEvent(item.localizedPrice, item.currencyCode);
  engine::Debug::Log("PurchaseEvent: " + item.id + " " + ShortestText(item.localizedPrice) + " " + item.currencyCode +
                     " " + item.priceString);
}

void Analytics::SetUserProperty(std::vector<std::pair<std::string, std::string>> pairs) {
  // A set stored after the first flush replaces this value but is not sent, because
  // userPropertySent_ stays true.
  userProperty_ = UserProperty{std::move(pairs)};
  TrySend();
}

void Analytics::TrySend() {
  if (!firebase_ || firebase_->Initializing()) return;
  if (userProperty_ && !userPropertySent_) {
    // If Firebase finished initialising without becoming ready, it is skipped for good: the set
    // still goes to the adapter and counts as sent.
    if (firebase_->Ready()) firebase_->SendUserProperty(*userProperty_);
    if (AdjustWrapper* adjust = adjust_.get()) adjust->SendUserProperty(*userProperty_);
    userPropertySent_ = true;
  }
  while (!eventQueue_.empty()) {
    // Taken off the queue before sending, so an event added during Send, which calls TrySend
    // again, cannot send this one twice.
    Event event = std::move(eventQueue_.front());
    eventQueue_.pop_front();
    Send(event);
  }
}

void Analytics::Send(const Event& event) {
  // Relies on TrySend having checked that firebase_ is set.
  if (firebase_->Ready()) firebase_->SendEvent(event);
  if (AdjustWrapper* adjust = adjust_.get()) adjust->SendEvent(event);
}

}  // namespace Orvane::HyperCasual
