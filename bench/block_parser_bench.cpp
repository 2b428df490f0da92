// Tokenising a large block file beside reading the same bytes line by line.
// bench-libs: zephra_document zephra_common

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "common/string_res.h"
#include "document/block_parser.h"

namespace {

// Builds a block text with CRLF line ends and one tab per nesting level: one SlideShow block
// holding `slides` Slide blocks, each with `icons` Icon blocks of `values` Value blocks; Text()
// asks for 100 x 40 x 4, which is 16 000 Value blocks.
std::string MakeShowText(int slides, int icons, int values) {
  std::string s = "BLOCK SlideShow Bench\r\n\tNAME=Bench\r\n";
  for (int sl = 0; sl < slides; ++sl) {
    s += "\tBLOCK Slide S" + std::to_string(sl) + "\r\n\t\tNAME=Slide " + std::to_string(sl) + "\r\n";
    for (int i = 0; i < icons; ++i) {
      s += "\t\tBLOCK Icon\r\n\t\t\tFEATURENAME=LOC" + std::to_string(i) + "\r\n\t\t\tLEFT=100\r\n";
      for (int v = 0; v < values; ++v) {
        s += "\t\t\tBLOCK Value\r\n\t\t\t\tAXISLETTER=X\r\n\t\t\t\tNOMINAL=25.012\r\n\t\t\t\tPLUSTOL=0.05\r\n\t\t\tEND\r\n";
      }
      s += "\t\tEND\r\n";
    }
    s += "\tEND\r\n";
  }
  return s + "END\r\n";
}

const std::string& Text() {
  // Built on the first call and shared by both benchmarks, so building the text never falls inside
  // a timed loop.
  static const std::string text = MakeShowText(100, 40, 4);
  return text;
}

void BM_Tokenise(benchmark::State& state) {
  zephra::common::SetLanguage(1033);
  for (auto _ : state) {
    // A fresh parser each iteration, so every pass tokenises the whole text from its start.
    zephra::document::BlockParser p;
    p.OpenText(Text());
    int n = 0;
    while (p.GetToken() != zephra::document::BlockParser::TokenEndFile) ++n;
    benchmark::DoNotOptimize(n);
  }
  // Both benchmarks report the same byte count per iteration, so their throughputs compare
  // directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text().size()));
}

// Reference: splitting the same bytes into lines with memchr, the least any line reader must do.
void BM_SplitLines(benchmark::State& state) {
  for (auto _ : state) {
    const std::string& t = Text();
    const char* p = t.data();
    const char* const end = p + t.size();
    size_t lines = 0;
    // The search length shrinks as p moves past each newline; the text ends with "\r\n", so p
    // finally reaches end and memchr gets a length of zero and finds nothing.
    while (const void* nl = std::memchr(p, '\n', static_cast<size_t>(end - p))) {
      p = static_cast<const char*>(nl) + 1;
      ++lines;
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text().size()));
}

}  // namespace

BENCHMARK(BM_Tokenise);
BENCHMARK(BM_SplitLines);
BENCHMARK_MAIN();
