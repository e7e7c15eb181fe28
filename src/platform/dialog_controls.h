// Finding a control of an open dialog by id, for the hosts' dialog views. Pages of a tab
// control may reuse an id: the control addressed is the one of the shown page (or outside the
// tabs), otherwise the first with that id.
#pragma once
#include <cstddef>
#include <map>
#include <vector>

// Control has a DialogControlSpec `spec`; index maps ids to places in controls.
template <class Control>
const Control* FindDialogControl(const std::multimap<int, size_t>& index, const std::vector<Control>& controls, int id,
                                 int shownPage) {
  auto [first, last] = index.equal_range(id);
  if (first == last) return nullptr;
  for (auto it = first; it != last; ++it) {
    const Control& c = controls[it->second];
    if (c.spec.page == 0 || c.spec.page == shownPage) return &c;
  }
  return &controls[first->second];
}
