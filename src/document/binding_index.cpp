#include "binding_index.h"

#include <algorithm>

#include "dimension_offer.h"
#include "icon.h"
#include "slide.h"
#include "value.h"

namespace zephra::document {

BindingIndex::BindingIndex(SlideCollection& slides) : slides_(&slides) { slides_->index_ = this; }

BindingIndex::~BindingIndex() {
  slides_->index_ = nullptr;
  // Only a built index has linked the nodes; a show loaded and dropped unused has nothing
  // to unlink.
  if (!built_) return;
  for (const auto& slide : *slides_) Detach(*slide);
}

void BindingIndex::Detach(Slide& slide) {
  slide.icons_.index_ = nullptr;
  for (const auto& icon : slide.icons_) Detach(*icon);
}

void BindingIndex::Detach(Icon& icon) {
  icon.link_.index = nullptr;
  icon.values_.index_ = nullptr;
  for (const auto& v : icon.values_) Detach(*v);
}

void BindingIndex::Detach(Value& value) {
  value.link_.index = nullptr;
  value.link_.unrounded = false;
}

std::string BindingIndex::AxisFeatureKey(const std::string& axis, const std::string& feature) {
  // The axis's length first, so that no axis and feature pair can spell another.
  std::string key = std::to_string(axis.size());
  key.push_back(':');
  key += axis;
  key += feature;
  return key;
}

void BindingIndex::Insert(Positions& list, uint32_t pos) {
  list.insert(std::lower_bound(list.begin(), list.end(), pos), pos);
}

void BindingIndex::Erase(Positions& list, uint32_t pos) {
  auto it = std::lower_bound(list.begin(), list.end(), pos);
  if (it != list.end() && *it == pos) list.erase(it);
}

template <typename Map>
void BindingIndex::Move(Map& map, const std::string& from, const std::string& to, uint32_t pos, bool skipEmpty) {
  if (from == to) return;
  if (!(skipEmpty && from.empty())) {
    auto it = map.find(from);
    if (it != map.end()) {
      Erase(it->second, pos);
      if (it->second.empty()) map.erase(it);
    }
  }
  if (!(skipEmpty && to.empty())) Insert(map[to], pos);
}

void BindingIndex::Rebuild() {
  entries_.clear();
  icons_.clear();
  byUniqueId_.clear();
  byAxis_.clear();
  byAxisFeature_.clear();
  iconsByName_.clear();
  namedAt_.clear();
  unrounded_.clear();
  logNames_.clear();
  lastLogName_.clear();
  lastLogShared_.reset();
  size_t values = 0;
  size_t icons = 0;
  for (const auto& slide : *slides_) {
    icons += slide->icons_.items_.size();
    for (const auto& icon : slide->icons_) values += icon->values_.items_.size();
  }
  entries_.reserve(values);
  icons_.reserve(icons);
  unrounded_.reserve(values);
  byUniqueId_.reserve(values);
  byAxisFeature_.reserve(values);
  iconsByName_.reserve(icons);
  for (const auto& slide : *slides_) {
    slide->icons_.index_ = this;
    for (const auto& icon : slide->icons_) {
      const auto iconPos = static_cast<uint32_t>(icons_.size());
      icon->link_.index = this;
      icon->link_.pos = iconPos;
      icon->values_.index_ = this;
      icons_.push_back(icon.get());
      iconsByName_[icon->Name()].push_back(iconPos);
      const size_t count = icon->values_.items_.size();
      size_t i = 0;
      for (const auto& v : icon->values_) {
        const auto pos = static_cast<uint32_t>(entries_.size());
        v->link_.index = this;
        v->link_.pos = pos;
        v->link_.unrounded = true;
        entries_.push_back({v.get(), icon.get(), ++i == count});
        if (!v->UniqueID().empty()) byUniqueId_[v->UniqueID()].push_back(pos);
        byAxis_[v->AxisLetter()].push_back(pos);
        byAxisFeature_[AxisFeatureKey(v->AxisLetter(), icon->FeatureName())].push_back(pos);
        unrounded_.push_back(pos);
        v->ForEachLog([&](const std::string& log) { logNames_.insert(log); });
      }
    }
  }
  stale_ = false;
  built_ = true;
}

void BindingIndex::UniqueIdChanged(Value& value, const std::string& oldId) {
  if (stale_) return;
  Move(byUniqueId_, oldId, value.UniqueID(), value.link_.pos, true);
}

void BindingIndex::AxisChanged(Value& value, const std::string& oldAxis) {
  if (stale_) return;
  const uint32_t pos = value.link_.pos;
  Move(byAxis_, oldAxis, value.AxisLetter(), pos, false);
  const std::string& feature = entries_[pos].icon->FeatureName();
  Move(byAxisFeature_, AxisFeatureKey(oldAxis, feature), AxisFeatureKey(value.AxisLetter(), feature), pos, false);
}

void BindingIndex::FeatureNameChanged(Icon& icon, const std::string& oldFeature) {
  if (stale_) return;
  for (const auto& v : icon.values_) {
    Move(byAxisFeature_, AxisFeatureKey(v->AxisLetter(), oldFeature), AxisFeatureKey(v->AxisLetter(), icon.FeatureName()),
         v->link_.pos, false);
  }
}

void BindingIndex::IconNameChanged(Icon& icon, const std::string& oldName) {
  if (stale_) return;
  Move(iconsByName_, oldName, icon.Name(), icon.link_.pos, false);
  namedAt_.clear();
}

void BindingIndex::ValueUnrounded(Value& value) {
  if (stale_ || value.link_.unrounded) return;
  value.link_.unrounded = true;
  unrounded_.push_back(value.link_.pos);
}

void BindingIndex::IconDigitsChanged(Icon& icon) {
  for (const auto& v : icon.values_) ValueUnrounded(*v);
}

void BindingIndex::LogAdded(const std::string& name) {
  if (stale_ || name == lastLogName_) return;
  logNames_.insert(name);
  lastLogName_ = name;
}

void BindingIndex::SharedLogAdded(const std::shared_ptr<const std::string>& name) {
  LogAdded(*name);
  lastLogShared_ = name;
}

const std::vector<Icon*>& BindingIndex::IconsNamedAt(uint32_t at, const std::string& name) {
  if (stale_) Rebuild();
  if (at >= namedAt_.size()) namedAt_.resize(static_cast<size_t>(at) + 1);
  NamedAt& slot = namedAt_[at];
  if (!slot.known || slot.name != name) {
    slot.icons = IconsNamed(name);
    slot.name = name;
    slot.known = true;
  }
  return slot.icons;
}

bool BindingIndex::LogNameUnused(const std::string& name) {
  if (stale_) Rebuild();
  return logNames_.find(name) == logNames_.end();
}

const std::vector<Icon*>& BindingIndex::IconsNamed(const std::string& name) {
  if (stale_) Rebuild();
  namedIcons_.clear();
  auto it = iconsByName_.find(name);
  if (it == iconsByName_.end()) return namedIcons_;
  for (uint32_t pos : it->second) namedIcons_.push_back(icons_[pos]);
  return namedIcons_;
}

void BindingIndex::RoundMarked(uint32_t end) {
  size_t kept = 0;
  for (uint32_t pos : unrounded_) {
    if (pos >= end) {
      unrounded_[kept++] = pos;
      continue;
    }
    const Entry& e = entries_[pos];
    e.value->UpdateDigits(e.icon->DisplayDigits());
    e.value->link_.unrounded = false;
  }
  unrounded_.resize(kept);
}

void BindingIndex::Take(uint32_t pos, DimensionOffer& dimension) {
  const Entry e = entries_[pos];
  e.value->UpdateDigits(e.icon->DisplayDigits());
  const bool took = e.value->UpdateReport(dimension, e.icon->FeatureName());
  if (took && e.lastOfIcon) ++e.icon->version_;
}

void BindingIndex::Offer(DimensionOffer& dim) {
  if (stale_) Rebuild();
  const auto n = static_cast<uint32_t>(entries_.size());
  if (n == 0) return;
  // The walk asks the host for a fact at the first value that needs it: the unique key at the
  // first value, the axis at the first value bound elsewhere, the feature name at the first
  // value bound elsewhere that has the dimension's axis. Values between those points and the
  // values that take the dimension only get rounded. `roundEnd` follows the walk, so that a host
  // error leaves rounded exactly the values the walk had rounded: those before the failing
  // value, and the failing value itself when it failed on a question rather than while taking
  // the dimension (the walk rounds a value before asking, and rounds a value that takes the
  // dimension only once it has all the numbers).
  uint32_t roundEnd = 1;
  try {
    const std::string key = dim.UniqueKey();
    Positions bound;
    if (auto it = byUniqueId_.find(key); it != byUniqueId_.end()) bound = it->second;
    size_t next = 0;
    auto takeBoundBefore = [&](uint32_t limit) {
      while (next < bound.size() && bound[next] < limit) {
        roundEnd = bound[next];
        Take(bound[next++], dim);
      }
    };
    // The first value bound elsewhere: the bound values are sorted, so it is the first gap.
    uint32_t firstOther = 0;
    while (firstOther < bound.size() && bound[firstOther] == firstOther) ++firstOther;
    if (firstOther < n) {
      takeBoundBefore(firstOther);
      roundEnd = firstOther + 1;
      const std::string axis = dim.AxisLetter();
      uint32_t firstSameAxis = n;
      if (auto it = byAxis_.find(axis); it != byAxis_.end()) {
        for (uint32_t pos : it->second) {
          if (entries_[pos].value->UniqueID() != key) {
            firstSameAxis = pos;
            break;
          }
        }
      }
      if (firstSameAxis < n) {
        takeBoundBefore(firstSameAxis);
        roundEnd = firstSameAxis + 1;
        const std::string& feature = dim.FeatureName();
        Positions named;
        if (auto it = byAxisFeature_.find(AxisFeatureKey(axis, feature)); it != byAxisFeature_.end()) named = it->second;
        // Merge the rest of the bound values with the named ones from firstSameAxis on; a
        // value in both lists is taken once.
        auto in = std::lower_bound(named.begin(), named.end(), firstSameAxis);
        while (next < bound.size() || in != named.end()) {
          uint32_t pos;
          if (in == named.end() || (next < bound.size() && bound[next] <= *in)) {
            pos = bound[next++];
            if (in != named.end() && *in == pos) ++in;
          } else {
            pos = *in++;
          }
          roundEnd = pos;
          Take(pos, dim);
        }
      }
    }
    takeBoundBefore(n);
  } catch (...) {
    RoundMarked(roundEnd);
    throw;
  }
  RoundMarked(n);
}

}  // namespace zephra::document
