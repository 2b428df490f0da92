#pragma once
// An index over a show's values by the keys that bind them to host dimensions: the unique key
// a value is bound to, its axis code together with its icon's feature name, its axis alone, and
// the icons by their shown name (which pairs the icons of different runs in an average).
//
// Offering a dimension by walking every value costs the size of the show for every executed
// dimension line; a plant's shows grow large and the live display must keep up. The index
// finds the few values that can take a dimension and offers it to those only, in the order of
// the walk, with the same host reads at the same values, so every result is the walk's. The
// walk also rounds every value it passes to its icon's decimals; the index does that only for
// values changed since they were last rounded (the walk's rounding is idempotent).
//
// Every node of the show links back to the index: key changes (a value's unique key or axis, an
// icon's feature name or name) update it in place, anything that can unsettle a value's rounding
// marks that value, and structural changes (adding, removing, moving slides, icons, values)
// mark the whole index stale, to be rebuilt before its next use.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zephra::document {

class DimensionOffer;
class Icon;
class Slide;
class SlideCollection;
class BindingIndex;
class Value;

// The link of a node to the index of the show that holds it. Copying a node never copies it.
struct IndexLink {
  BindingIndex* index = nullptr;
  uint32_t pos = 0;        // position of a value in the walk, or of an icon among the icons
  bool unrounded = false;  // a value that may differ from its rounding to its icon's decimals

  IndexLink() = default;
  IndexLink(const IndexLink&) {}
  IndexLink& operator=(const IndexLink&) { return *this; }
};

class BindingIndex {
 public:
  explicit BindingIndex(SlideCollection& slides);
  ~BindingIndex();
  BindingIndex(const BindingIndex&) = delete;
  BindingIndex& operator=(const BindingIndex&) = delete;

  // Offers the dimension to the values that can take it, exactly as the walk over every value
  // would (same order, same host reads, same state after a host error).
  void Offer(DimensionOffer& dimension);
  // The icons whose Name equals the name exactly, in the order of the show.
  // The list is reused: it holds until the next call.
  const std::vector<Icon*>& IconsNamed(const std::string& name);
  // The same for the icon at position `at` (counted over all slides) of another show, mostly a
  // run of the same show: the answer is remembered by that position, so the runs of an average
  // find their partners without a search. It holds until the next change of the show.
  const std::vector<Icon*>& IconsNamedAt(uint32_t at, const std::string& name);
  // Whether no value of the show has the run file name in its log list.
  bool LogNameUnused(const std::string& name);

  // Notifications from the nodes.
  void StructureChanged() { stale_ = true; }
  void UniqueIdChanged(Value& value, const std::string& oldId);
  void AxisChanged(Value& value, const std::string& oldAxis);
  void FeatureNameChanged(Icon& icon, const std::string& oldFeature);
  void IconNameChanged(Icon& icon, const std::string& oldName);
  void ValueUnrounded(Value& value);
  void IconDigitsChanged(Icon& icon);
  void LogAdded(const std::string& name);
  // The same for a name shared by the values of one run: known by its string at once.
  void LogAdded(const std::shared_ptr<const std::string>& name) {
    if (stale_ || name == lastLogShared_) return;
    SharedLogAdded(name);
  }

  // Unlinks a node (and what it holds) that leaves the show.
  static void Detach(Slide& slide);
  static void Detach(Icon& icon);
  static void Detach(Value& value);

  bool IsStale() const { return stale_; }

 private:
  struct Entry {
    Value* value;
    Icon* icon;
    bool lastOfIcon;
  };
  using Positions = std::vector<uint32_t>;

  void Rebuild();
  void Take(uint32_t pos, DimensionOffer& dimension);
  // Rounds the marked values before position end.
  void RoundMarked(uint32_t end);
  static std::string AxisFeatureKey(const std::string& axis, const std::string& feature);
  static void Insert(Positions& list, uint32_t pos);
  static void Erase(Positions& list, uint32_t pos);
  template <typename Map>
  static void Move(Map& map, const std::string& from, const std::string& to, uint32_t pos, bool skipEmpty);

  SlideCollection* slides_;
  // LogAdded of a shared name not the last one.
  void SharedLogAdded(const std::shared_ptr<const std::string>& name);

  bool stale_ = true;
  bool built_ = false;
  std::vector<Entry> entries_;
  std::vector<Icon*> icons_;
  std::unordered_map<std::string, Positions> byUniqueId_;  // bound values; the empty key is left out
  std::unordered_map<std::string, Positions> byAxis_;
  std::unordered_map<std::string, Positions> byAxisFeature_;
  std::unordered_map<std::string, Positions> iconsByName_;  // icon positions
  std::vector<Icon*> namedIcons_;  // IconsNamed's answer
  struct NamedAt {
    bool known = false;
    std::string name;
    std::vector<Icon*> icons;
  };
  std::vector<NamedAt> namedAt_;  // IconsNamedAt's answers by position
  Positions unrounded_;
  // Every run file name in a log list of a value of the show (it may also hold names of values
  // that have left), and the last one added, which is most often added again.
  std::unordered_set<std::string> logNames_;
  std::string lastLogName_;
  std::shared_ptr<const std::string> lastLogShared_;  // held, so its address is never another name's
};

}  // namespace zephra::document
