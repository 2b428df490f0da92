// zephra: the suite's command-line tool. One subcommand per job; `zephra SUBCOMMAND --help`
// tells how each is used.

#include <algorithm>
#include <iostream>

#include "cli.h"
#include "common/program.h"
#include "common/prompts.h"
#include "common/string_res.h"

using namespace zephra;

namespace {

// Prints the usage and every registered command with its summary, all in one column.
void PrintOverview() {
  std::cout << "usage: zephra SUBCOMMAND [ARGS...]\n\nsubcommands:\n";
  // The summaries line up after the longest name.
  size_t width = 0;
  // The width is the longest name plus two, so the tightest gap is two spaces. For example, the
  // names "tokens" and "history" give a width of 9.
  for (const tools::Command& c : tools::Commands()) width = std::max(width, c.name.size() + 2);
  for (const tools::Command& c : tools::Commands()) {
    std::cout << "  " << c.name;
    for (size_t i = c.name.size(); i < width; ++i) std::cout << ' ';
    std::cout << c.summary << "\n";
  }
  std::cout << "\n`zephra SUBCOMMAND --help` describes a subcommand.\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  common::SetCurrentProgram(common::ProgramKind::Tool);
  common::SetLanguage(common::kLanguageEnglish);
  common::SetPrompts(std::make_shared<common::ConsolePrompts>());

  // With no subcommand the overview is printed and the exit code is 2. An explicit help request
  // prints the same overview and exits 0.
  if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
    PrintOverview();
    return argc < 2 ? 2 : 0;
  }
  const std::string name = argv[1];
  tools::Arguments args(argv + 2, argv + argc);
  for (const tools::Command& c : tools::Commands()) {
    if (c.name != name) continue;
    // Help is recognised only as the first argument after the subcommand; in any later position it
    // goes to the command.
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
      std::cout << c.usage;
      return 0;
    }
    // Standard output is flushed before any error text, so what the command printed comes out
    // ahead of the message. Automation errors go through ReportError, usage errors exit 2 with the
    // usage, and any other exception exits 1.
    try {
      const int rc = c.run(args);
      std::cout.flush();
      return rc;
    } catch (const common::AutomationError& e) {
      std::cout.flush();
      return tools::ReportError(e);
    } catch (const tools::UsageError& e) {
      std::cout.flush();
      std::cerr << "error: " << e.what() << "\n" << c.usage;
      return 2;
    } catch (const std::exception& e) {
      std::cout.flush();
      std::cerr << "error: " << e.what() << "\n";
      return 1;
    }
  }
  // Reached only when no registered command has the given name.
  std::cerr << "error: unknown subcommand '" << name << "'\n";
  PrintOverview();
  return 2;
}
