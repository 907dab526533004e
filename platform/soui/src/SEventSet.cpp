/*
 * Keeps a list of cloned slot functors for each event id, and a slot equal to one already listed
 * is not added a second time. FireEvent calls every subscriber of the event's id and adds one to
 * handled for each that returns true. EventArgs fills in the sender's id, name and user data when
 * the sender is a window.
 */
#include "soui/SEventSet.h"

#include "soui/SObject.h"
#include "soui/SWnd.h"

namespace SOUI {

EventArgs::EventArgs(SObject* sender) : sender(sender), idFrom(0), nameFrom(L""), userData(0) {
  if (auto* wnd = dynamic_cast<SWindow*>(sender)) {
    idFrom = wnd->GetID();
    nameFrom = wnd->GetName();
    userData = wnd->GetUserData();
  }
}

bool SEventSet::subscribeEvent(int eventId, const ISlotFunctor& slot) {
  auto& list = slots_[eventId];
  for (const auto& s : list)
    if (s->Equal(slot)) return false;
  // A clone is stored, so the caller's slot may go out of scope.
  list.emplace_back(slot.Clone());
  return true;
}

bool SEventSet::unsubscribeEvent(int eventId, const ISlotFunctor& slot) {
  auto it = slots_.find(eventId);
  if (it == slots_.end()) return false;
  auto& list = it->second;
  for (auto s = list.begin(); s != list.end(); ++s)
    if ((*s)->Equal(slot)) {
      list.erase(s);
      return true;
    }
  return false;
}

void SEventSet::FireEvent(EventArgs& evt) {
  auto it = slots_.find(evt.GetID());
  if (it == slots_.end()) return;
  // Copies, so that a subscriber may unsubscribe while the event runs.
  std::vector<std::unique_ptr<ISlotFunctor>> copies;
  for (const auto& s : it->second) copies.emplace_back(s->Clone());
  for (auto& s : copies)
    if ((*s)(&evt)) ++evt.handled;
}

size_t SEventSet::GetSubscriberCount(int eventId) const {
  auto it = slots_.find(eventId);
  return it == slots_.end() ? 0 : it->second.size();
}

}  // namespace SOUI
