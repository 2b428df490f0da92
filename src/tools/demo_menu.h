#pragma once
// The demo menu `zephra setup` writes into an empty menu folder: three sample parts of the
// resource folder's samples (their part programs, slide shows and pictures copied into the data
// home), one on the main menu and one in each of two submenus.

#include <string>

namespace zephra::tools {

struct DemoFolders {
  std::string menu;       // the menu root folder
  std::string slideShows; // where the shows and their pictures go
  std::string histories;  // the parts' history folders are made below it
  std::string parts;      // where the part programs go
};

// True when the folder holds nothing but the untouched sample menu file, as the first start
// leaves a menu folder it chose itself: a menu nobody has made yet. A folder an administrator
// named keeps whatever it holds, even nothing.
bool MenuFolderHoldsOnlyTheSample(const std::string& menuFolder);
// Copies the samples (files already there are kept) and writes the demo menu file; returns
// its path.
std::string WriteDemoMenu(const DemoFolders& folders);

}  // namespace zephra::tools
