/*
 * Reads, writes and edits the operator's menu tree. Menu::LoadFromFile checks the opening MENU
 * block, then hands each SUBMENU block to MenuItemCollection::AddItemFromFile, which builds a
 * MenuItem whose LoadFromFile reads its keys and recurses into nested blocks through the same
 * call, so one parser is consumed strictly in file order. Saving walks the tree the other way,
 * each node appending its block to one string with tab indents and CR LF line ends. Entries with a
 * history folder report it either straight to the history list or, while
 * LoadFromFileReplacingHistory runs, into a vector the root points at.
 */
#include "menu.h"

#include <algorithm>

#include "common/automation_error.h"
#include "common/default_settings.h"
#include "common/paths.h"
#include "common/prompts.h"
#include "common/string_res.h"
#include "common/text.h"
#include "document/block_parser.h"

namespace zephra::shell {

using common::AutomationError;
using common::Variant;
using document::BlockParser;

namespace {

constexpr const char* kCrLf = "\r\n";

// A value cannot hold a line break in the block format: one written there would split the line
// and make the file unreadable, so breaks are written as blanks.
std::string LineSafe(std::string_view text) {
  // Each break becomes one blank, so length and positions stay the same: the caption "A\r\nB" is
  // written as "A  B" with two blanks.
  std::string out(text);
  for (char& c : out) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return out;
}

void AppendKey(std::string& out, int indent, const char* key, std::string_view value) {
  // One tab per level: the root's keys sit at 1 and an entry's keys at its own indent plus 1, so a
  // SUBMENU at indent 2 writes its keys with three tabs.
  out.append(static_cast<size_t>(indent), '\t');
  out += key;
  out += '=';
  out += LineSafe(value);
  out += kCrLf;
}

MenuMessages MessagesOf(const MenuNode& node) {
  // An entry cut loose from its tree has no root, so it reports with the numbers of the current
  // program instead.
  const Menu* root = node.Root();
  return root ? root->Messages() : MenuMessagesFor(common::CurrentProgram());
}

[[noreturn]] void RaiseWrongBlock(const MenuMessages& messages, const BlockParser& parser) {
  // Used whenever a block other than SUBMENU opens inside the root or an entry; the message gets
  // the parser's current line and the offending block type.
  throw AutomationError(kMenuLoadError, "MenuLoad",
                        common::FormatMessage(messages.wrongBlock,
                                              {Variant(parser.CurrentLine()), Variant(parser.BlockType())}));
}

}  // namespace

MenuMessages MenuMessagesFor(common::ProgramKind program) {
  return program == common::ProgramKind::Manager ? kManagerMenuMessages : kShellMenuMessages;
}

// ---- MenuNode ----

MenuNode::MenuNode() : subMenus_(std::make_unique<MenuItemCollection>(*this)) {}

MenuNode::~MenuNode() = default;

// The root "R" hands out "R.1", "R.2" and so on, and entry "R.2" hands out "R.2.1". The counter
// only grows, so after R.1 and R.2, removing R.1 and adding again gives R.3.
std::string MenuNode::NextID() { return id_ + "." + std::to_string(nextNumber_++); }

MenuNode* MenuNode::Find(std::string_view id) {
  // The first match wins: this node, then each child's whole subtree before the next child;
  // nullptr when nothing matches.
  if (id_ == id) return this;
  for (int32_t i = 1; i <= subMenus_->Count(); ++i) {
    if (MenuNode* found = subMenus_->Item(i).Find(id)) return found;
  }
  return nullptr;
}

// ---- Menu ----

Menu::Menu(common::ProgramKind program) : program_(program), messages_(MenuMessagesFor(program)) {
  // The root's identifier is fixed, so every entry identifier starts with "R.".
  id_ = "R";
  caption_ = "Main Menu";
}

Menu::~Menu() = default;

bool Menu::Initialize(std::string rootDirectory) {
  // Entries resolve bare file names against this folder as they are loaded, so a folder set after
  // LoadFromFile does not change names already read.
  rootDirectory_ = std::move(rootDirectory);
  return true;
}

void Menu::LoadFromFile(const std::string& path) {
  std::string file = path;
  // The path as given is tried first; a differently cased name is searched only when it is absent,
  // and when neither exists the message goes through the prompts and the tree is left untouched.
  if (!common::FileExists(file)) {
    auto resolved = common::ResolvePathNoCase(path);
    if (!resolved) {
      common::CurrentPrompts().ShowMessage(common::FormatMessage(messages_.missingFile, {Variant(path)}), 0,
                                           common::ProgramTitle(program_));
      return;
    }
    file = *resolved;
  }
  BlockParser parser(messages_.syntaxError);
  parser.OpenFile(file);
  // The first token must open a block of type MENU; anything else, an empty file included, is
  // refused before any entry is read.
  if (parser.GetToken() != BlockParser::TokenStartBlock || parser.BlockType() != kMenuTypeMenu) {
    throw AutomationError(kMenuLoadError, "MenuLoad", common::FormatMessage(messages_.notMenuFile, {Variant(path)}));
  }
  bool reading = true;
  while (reading) {
    switch (parser.GetToken()) {
      case BlockParser::TokenKeyValue:
        // Keys other than CAPTION and GRAPHIC are skipped, and the root's GRAPHIC is stored as
        // read, not resolved against the root folder as an entry's is.
        if (parser.Key() == "CAPTION") {
          caption_ = parser.Value();
        } else if (parser.Key() == "GRAPHIC") {
          graphic_ = parser.Value();
        }
        break;
      case BlockParser::TokenStartBlock:
        if (parser.BlockType() != "SUBMENU") RaiseWrongBlock(messages_, parser);
        subMenus_->AddItemFromFile(parser);
        break;
      default:  // the root's END, or the end of a file that lacks it
        reading = false;
        break;
    }
  }
  // Only the end of the file may follow the root's END; a further token, such as a second BLOCK,
  // raises trailingText with the parser's current line.
  if (parser.GetToken() != BlockParser::TokenEndFile) {
    throw AutomationError(kMenuLoadError, "Menu",
                          common::FormatMessage(messages_.trailingText, {Variant(parser.CurrentLine())}));
  }
}

void Menu::LoadFromFileReplacingHistory(const std::string& path) {
  // The vector lives on this stack frame; loadedHistory_ points at it only while LoadFromFile runs
  // and is cleared on both paths, so RegisterHistory never writes through it after the frame is
  // gone.
  std::vector<std::pair<std::string, std::string>> loaded;
  loadedHistory_ = &loaded;
  try {
    LoadFromFile(path);
  } catch (...) {
    loadedHistory_ = nullptr;
    // The load's own error is the one to report; the list still gets what was read.
    try {
      common::ReplaceHistoryList(loaded);
    } catch (...) {
    }
    // Rethrows the load's error after the list is written; a failure of that write is swallowed so
    // it cannot hide the load's error.
    throw;
  }
  loadedHistory_ = nullptr;
  // Pairs arrive in file order: a menu whose two entries name folders A and B replaces the list
  // with exactly those two.
  common::ReplaceHistoryList(loaded);
}

std::string Menu::SaveToText() const {
  // The same shape the loader expects: BLOCK MENU, the root's CAPTION and GRAPHIC (the only root
  // keys saved), each entry's nested block, then END.
  std::string out = "BLOCK MENU";
  out += kCrLf;
  AppendKey(out, 1, "CAPTION", caption_);
  AppendKey(out, 1, "GRAPHIC", graphic_);
  for (int32_t i = 1; i <= subMenus_->Count(); ++i) subMenus_->Item(i).SaveToFile(out, 1);
  out += "END";
  out += kCrLf;
  return out;
}

void Menu::SaveToFile(const std::string& path) const {
  // Replace the file the loader would find, so a differently cased twin never appears.
  const std::string target = common::FileExists(path) ? path : common::ResolvePathNoCase(path).value_or(path);
  common::WriteFileAtomically(target, SaveToText());
}

// ---- MenuItem ----

MenuItem::MenuItem(MenuNode& parent) : parent_(&parent) { id_ = parent.NextID(); }

MenuItem::~MenuItem() = default;

// Walks up the parents to the root menu; a detached entry gives an empty folder.
std::string MenuItem::RootDirectory() const { return parent_ ? parent_->RootDirectory() : std::string(); }

const Menu* MenuItem::Root() const { return parent_ ? parent_->Root() : nullptr; }

std::string MenuItem::ResolveFileName(std::string_view text) const {
  // With root folder /m, "pic.png" becomes /m/pic.png, "img/" becomes empty, while "img/pic.png"
  // and "" stay as they are.
  if (!text.empty() && text.back() == common::kPathSeparator) return "";
  if (!text.empty() && text.find(common::kPathSeparator) == std::string_view::npos) {
    return common::JoinPath(RootDirectory(), text);
  }
  return std::string(text);
}

void MenuItem::SetHelpTopic(const Variant& topic) {
  try {
    helpTopic_ = topic.ToLong();
  } catch (const AutomationError&) {
    // Not a number: the topic stays as it was.
  }
}

// Stored upper-cased so IsPartEntry can compare exactly: "part program" read from a file counts as
// a part entry.
void MenuItem::SetMenuType(std::string_view type) { menuType_ = common::ToUpperAscii(type); }

void MenuItem::SetSlideShow(std::string slideShow) {
  // Key order matters when loading: a SLIDESHOW that comes before MENUTYPE in a block is dropped,
  // because the entry is not yet a part entry. SaveToFile writes MENUTYPE first, so saved files
  // keep it.
  if (IsPartEntry()) slideShow_ = std::move(slideShow);
}

// Delegates to the owner's collection; a detached entry returns false.
bool MenuItem::MoveUp() { return parent_ && parent_->SubMenus().MoveUp(*this); }

bool MenuItem::MoveDown() { return parent_ && parent_->SubMenus().MoveDown(*this); }

void MenuItem::LoadFromFile(BlockParser& parser) {
  // Each level of submenus is read by a call of its own, so the depth is checked before it
  // can exhaust the stack.
  int depth = 1;
  // Counts this entry plus every ancestor that has a parent: an entry directly under the root gets
  // 1, a child of that entry gets 2, and level 101 is refused.
  for (const MenuNode* node = parent_; node && node->ParentMenu(); node = node->ParentMenu()) ++depth;
  if (depth > kMaxMenuDepth) {
    throw AutomationError(kMenuLoadError, "MenuLoad",
                          common::FormatMessage(kMsgNestedTooDeep, {Variant(parser.CurrentLine()), Variant(kMaxMenuDepth)}));
  }
  while (true) {
    switch (parser.GetToken()) {
      case BlockParser::TokenEndFile:
        // End of file inside the block: the entry keeps the keys it read but is not registered in
        // the history list.
        return;
      case BlockParser::TokenKeyValue: {
        // Unknown keys are ignored. Graphic, preview and help file go through ResolveFileName, so
        // they depend on the root folder at load time.
        const std::string& key = parser.Key();
        const std::string& value = parser.Value();
        if (key == "CAPTION") {
          SetCaption(value);
        } else if (key == "GRAPHIC") {
          SetGraphic(value);
        } else if (key == "HELPFILE") {
          SetHelpFile(value);
        } else if (key == "HELPTOPIC") {
          SetHelpTopic(Variant(value));
        } else if (key == "HISTORY_DIR") {
          SetHistoryDir(value);
        } else if (key == "HISTORY_TITLE") {
          SetHistoryTitle(value);
        } else if (key == "MENUTYPE") {
          SetMenuType(value);
        } else if (key == "PREVIEW") {
          SetPreview(value);
        } else if (key == "PROGRAMID") {
          SetProgramID(value);
        } else if (key == "SLIDESHOW") {
          SetSlideShow(value);
        }
        break;
      }
      case BlockParser::TokenStartBlock:
        // A nested SUBMENU recurses: AddItemFromFile builds a child whose LoadFromFile consumes
        // the parser up to the child's own END before this loop continues.
        if (parser.BlockType() != "SUBMENU") RaiseWrongBlock(MessagesOf(*this), parser);
        subMenus_->AddItemFromFile(parser);
        break;
      case BlockParser::TokenEndBlock:
        // Registered only when the block closes, so folder and title are final whatever order
        // their keys came in.
        RegisterHistory();
        return;
    }
  }
}

// Every key is written even when empty, HELPTOPIC as a decimal number; children follow at one more
// tab, and END returns to the block's own indent.
void MenuItem::SaveToFile(std::string& out, int indent) const {
  out.append(static_cast<size_t>(indent), '\t');
  out += "BLOCK SUBMENU";
  out += kCrLf;
  const int inner = indent + 1;
  AppendKey(out, inner, "CAPTION", caption_);
  AppendKey(out, inner, "GRAPHIC", graphic_);
  AppendKey(out, inner, "PREVIEW", preview_);
  AppendKey(out, inner, "HELPFILE", helpFile_);
  AppendKey(out, inner, "HELPTOPIC", std::to_string(helpTopic_));
  AppendKey(out, inner, "MENUTYPE", menuType_);
  AppendKey(out, inner, "PROGRAMID", programId_);
  AppendKey(out, inner, "SLIDESHOW", slideShow_);
  AppendKey(out, inner, "HISTORY_DIR", historyDir_);
  AppendKey(out, inner, "HISTORY_TITLE", historyTitle_);
  for (int32_t i = 1; i <= subMenus_->Count(); ++i) subMenus_->Item(i).SaveToFile(out, inner);
  out.append(static_cast<size_t>(indent), '\t');
  out += "END";
  out += kCrLf;
}

void MenuItem::RegisterHistory() const {
  // A title without a history folder is not registered.
  if (historyDir_.empty()) return;
  const Menu* root = Root();
  // During LoadFromFileReplacingHistory the pair is gathered in the root's vector; otherwise, as
  // after a plain LoadFromFile, it goes to the history list at once.
  if (root && root->loadedHistory_) {
    root->loadedHistory_->emplace_back(historyDir_, historyTitle_);
  } else {
    common::AppendHistoryList(historyDir_, historyTitle_);
  }
}

// ---- MenuItemCollection ----

MenuItem& MenuItemCollection::Item(int32_t position) const {
  // Positions count from 1: with three entries, 1 to 3 are valid, while 0 and 4 raise
  // SubscriptOutOfRange.
  if (position < 1 || position > Count()) {
    common::RaisePlatformError(common::err::SubscriptOutOfRange, "MenuItemCollection.Item");
  }
  return *items_[static_cast<size_t>(position - 1)];
}

int32_t MenuItemCollection::IndexOf(const MenuItem& item) const {
  // Compares addresses, not contents, so two entries with equal captions are told apart.
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].get() == &item) return static_cast<int32_t>(i + 1);
  }
  return 0;
}

MenuItem& MenuItemCollection::Add(const std::string& caption, const std::string& type) {
  auto item = std::make_unique<MenuItem>(*owner_);
  item->SetCaption(caption);
  item->SetMenuType(type);
  items_.push_back(std::move(item));
  return *items_.back();
}

MenuItem& MenuItemCollection::AddItemFromFile(BlockParser& parser) {
  // The entry is read before it is stored, so when reading throws it is destroyed and the
  // collection keeps only complete entries, though the owner's ID counter has still advanced.
  auto item = std::make_unique<MenuItem>(*owner_);
  item->LoadFromFile(parser);
  items_.push_back(std::move(item));
  return *items_.back();
}

void MenuItemCollection::RemoveItem(const MenuItem& item) {
  const int32_t p = IndexOf(item);
  // Erasing the owning pointer destroys the entry with all its children; references to any of them
  // dangle afterwards.
  if (p > 0) items_.erase(items_.begin() + (p - 1));
}

bool MenuItemCollection::MoveUp(const MenuItem& item) {
  const int32_t p = IndexOf(item);
  // p is 0 when the entry is absent and 1 when it is first; both leave the order untouched.
  if (p < 2) return false;
  std::swap(items_[static_cast<size_t>(p - 1)], items_[static_cast<size_t>(p - 2)]);
  return true;
}

bool MenuItemCollection::MoveDown(const MenuItem& item) {
  const int32_t p = IndexOf(item);
  // With three entries, the one at 2 swaps with the one at 3, while the entry at 3 (last) or an
  // absent one returns false.
  if (p == 0 || p >= Count()) return false;
  std::swap(items_[static_cast<size_t>(p - 1)], items_[static_cast<size_t>(p)]);
  return true;
}

// ---- the menu file of a folder ----

std::string DefaultMenuFileText() {
  // One root with a single part entry captioned Sample; every entry key is present in
  // MenuItem::SaveToFile's order, empty except HELPTOPIC 0 and MENUTYPE.
  std::string out = "BLOCK Menu";
  out += kCrLf;
  AppendKey(out, 1, "CAPTION", "Main Menu");
  AppendKey(out, 1, "GRAPHIC", "");
  out += "\tBLOCK SUBMENU";
  out += kCrLf;
  const std::pair<const char*, const char*> keys[] = {
      {"CAPTION", "Sample"}, {"GRAPHIC", ""},   {"PREVIEW", ""},   {"HELPFILE", ""},    {"HELPTOPIC", "0"},
      {"MENUTYPE", kMenuTypePart}, {"PROGRAMID", ""}, {"SLIDESHOW", ""}, {"HISTORY_DIR", ""}, {"HISTORY_TITLE", ""},
  };
  for (const auto& [key, value] : keys) AppendKey(out, 2, key, value);
  out += "\tEND";
  out += kCrLf;
  out += "END";
  out += kCrLf;
  return out;
}

std::string MenuFilePath(const std::string& rootDirectory) {
  // An existing file under any letter case, such as MENU.CFG, is preferred, so loading and saving
  // reuse the one already there.
  if (auto existing = common::FindFileNoCase(rootDirectory, kMenuFileName)) return *existing;
  return common::JoinPath(rootDirectory, kMenuFileName);
}

std::string WriteDefaultMenuFile(const std::string& rootDirectory) {
  // Always writes the lower-case name; EnsureMenuFile calls this only when no file under any
  // letter case exists.
  const std::string path = common::JoinPath(rootDirectory, kMenuFileName);
  common::WriteFileAtomically(path, DefaultMenuFileText());
  return path;
}

std::string EnsureMenuFile(const std::string& rootDirectory) {
  if (auto existing = common::FindFileNoCase(rootDirectory, kMenuFileName)) return *existing;
  return WriteDefaultMenuFile(rootDirectory);
}

}  // namespace zephra::shell
