#include "cli.h"

#include <climits>
#include <cstdint>

#include "common/text.h"

#include <iostream>

#include "common/string_res.h"
#include "common/variant.h"

namespace zephra::tools {

namespace {
std::vector<Command>& Registry() {
  static std::vector<Command> commands;
  return commands;
}
}  // namespace

CommandRegistrar::CommandRegistrar(std::string name, std::string summary, std::string usage, CommandFn run) {
  Registry().push_back(Command{std::move(name), std::move(summary), std::move(usage), std::move(run)});
}

const std::vector<Command>& Commands() { return Registry(); }

int ReportError(const common::AutomationError& e) {
  std::cerr << "error " << e.Number() << ": " << e.Description() << " (" << e.Source() << ")\n";
  return 1;
}

int ReportUsage(const std::string& text, int code) {
  std::cerr << "error: " << text << "\n";
  return code;
}

bool WantsHelp(const Arguments& args) {
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") return true;
  }
  return false;
}

std::optional<std::string> TakeOption(Arguments& args, const std::string& name) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--") break;
    if (args[i] == name) {
      if (i + 1 >= args.size()) throw UsageError(name + " needs a value");
      std::string value = args[i + 1];
      args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
      return value;
    }
    if (args[i].rfind(name + "=", 0) == 0) {
      std::string value = args[i].substr(name.size() + 1);
      args.erase(args.begin() + static_cast<long>(i));
      return value;
    }
  }
  return std::nullopt;
}

bool TakeFlag(Arguments& args, const std::string& name) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--") break;
    if (args[i] == name) {
      args.erase(args.begin() + static_cast<long>(i));
      return true;
    }
  }
  return false;
}

int64_t WholeNumberOption(const std::optional<std::string>& text, const std::string& name, int64_t fallback,
                          int64_t least, int64_t most) {
  if (!text) return fallback;
  const std::string& t = *text;
  const size_t digits = (!t.empty() && t[0] == '-') ? 1 : 0;
  const bool whole = t.size() > digits && t.find_first_not_of("0123456789", digits) == std::string::npos;
  if (!whole) throw UsageError(name + " needs a whole number, not '" + common::ShortenedText(t, 40) + "'");
  // Too many digits for any range: out of range rather than "not a number".
  bool inRange = t.size() - digits <= 18;
  int64_t n = 0;
  if (inRange) {
    n = std::stoll(t);
    inRange = n >= least && n <= most;
  }
  if (!inRange) {
    if (most == INT64_MAX) throw UsageError(name + " must be at least " + std::to_string(least));
    throw UsageError(name + " must be between " + std::to_string(least) + " and " + std::to_string(most));
  }
  return n;
}

void RefuseUnknownOptions(const Arguments& args) {
  for (const std::string& a : args) {
    if (a == "--") return;
    if (a.size() > 2 && a.rfind("--", 0) == 0) throw UsageError("unknown option " + common::ShortenedText(a, 60));
  }
}

void DropEndOfOptions(Arguments& args) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--") {
      args.erase(args.begin() + static_cast<long>(i));
      return;
    }
  }
}

void ApplyLanguageOption(Arguments& args) {
  int32_t language = common::kLanguageEnglish;
  if (auto lang = TakeOption(args, "--lang")) {
    try {
      language = common::Variant(*lang).ToLong();
    } catch (const common::AutomationError&) {
      throw UsageError("--lang needs a language identifier such as 1033");
    }
  }
  common::SetLanguage(language);
}

}  // namespace zephra::tools
