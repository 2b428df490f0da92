#!/usr/bin/env bash
# Runs every benchmark program of a build folder. Each benchmark measures its subject beside a
# reference taken in the same run (reading the same bytes, drawing the same primitives
# directly), so the ratios printed at the end hold on a busy machine. The summary puts every
# figure that has a goal beside its reference, with the goal in brackets.
set -euo pipefail
build=${1:-build-bench}
status=0
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
for b in "$build"/bin/*_bench; do
  [ -x "$b" ] || continue
  name=$(basename "$b")
  echo "== $name"
  QT_QPA_PLATFORM=offscreen "$b" --benchmark_min_time=0.2 \
    --benchmark_out="$results/$name.json" --benchmark_out_format=json || status=1
done

# CPU time per iteration in nanoseconds of every benchmark, as "name ns" lines, read from the
# JSON reports (one field per line); wall-clock time for those measured in real time (their
# names end in "/real_time": work that a server or a thread does for them); "NAME@real" is
# every benchmark's wall-clock time (what benchmarks of other processes' starts report).
times() {
  for f in "$results"/*.json; do
    [ -f "$f" ] || continue
    awk '
      /"benchmarks": \[/ { inside = 1 }
      !inside { next }
      /^ *"name": / { name = $0; sub(/^ *"name": "/, "", name); sub(/",? *$/, "", name) }
      /^ *"real_time": / { real = $0; sub(/^ *"real_time": /, "", real); sub(/,? *$/, "", real) }
      /^ *"cpu_time": / { cpu = $0; sub(/^ *"cpu_time": /, "", cpu); sub(/,? *$/, "", cpu) }
      /^ *"time_unit": / {
        unit = $0; sub(/^ *"time_unit": "/, "", unit); sub(/",? *$/, "", unit)
        f = unit == "ms" ? 1e6 : unit == "us" ? 1e3 : unit == "s" ? 1e9 : 1
        printf "%s %.6g\n", name, (name ~ /\/real_time$/ ? real : cpu) * f
        printf "%s@real %.6g\n", name, real * f
      }' "$f"
  done
}

# subject reference goal kind text: kind "time" compares times (subject / reference, at most
# goal); kind "speed" compares speeds (reference time / subject time, at least goal).
echo
echo "== figures beside their references (goals in brackets)"
times | awk '
  { t[$1] = $2 }
  function fmt(ns) {
    if (ns >= 1e6) return sprintf("%.2f ms", ns / 1e6)
    if (ns >= 1e3) return sprintf("%.1f us", ns / 1e3)
    return sprintf("%.0f ns", ns)
  }
  function row(subject, reference, goal, kind, text,   r, ok) {
    if (!(subject in t) || !(reference in t)) { printf "%-58s  (not measured)\n", text; return }
    if (kind == "time") { r = t[subject] / t[reference]; ok = r <= goal; g = sprintf("[at most %gx]", goal); v = sprintf("%.2fx", r) }
    else { r = t[reference] / t[subject]; ok = r >= goal; g = sprintf("[at least %g]", goal); v = sprintf("%.3f", r) }
    printf "%-58s %10s vs %10s  %8s %-16s %s\n", text, fmt(t[subject]), fmt(t[reference]), v, g, ok ? "met" : "NOT MET"
  }
  END {
    # The logged-run figures are medians of interleaved repetitions.
    logged = "BM_LoggedRun_Store"; median = "/iterations:300/repeats:45/process_time/manual_time_median"
    row("BM_OfferDimension/100000", "BM_OfferDimension/1000", 10, "time", "offer one dimension: 100,000 values vs 1,000")
    row("BM_RunAgainstShow", "BM_RunAgainstShow_NoShow", 3, "time", "20,000-line run: 10,000-value show vs no show")
    row("BM_LoadText", "BM_LoadText_SplitLines", 0.15, "speed", "read a text show vs split its bytes (memchr)")
    row("BM_Tokenise", "BM_SplitLines", 0.3, "speed", "tokenise vs split the same bytes (memchr)")
    row("BM_LoadBinary", "BM_LoadBinary_ReadBytes", 0.15, "speed", "read a binary show vs read its bytes")
    row("BM_PublishRuns/iterations:2/real_time", "BM_CopyRows/iterations:2/real_time", 0.3, "speed", "publish 1,000 runs of 500 values vs COPY the rows")
    row(logged "On" median "@real", logged "Off" median "@real", 1.2, "time", "one logged run of 500 values: store on vs off (wall)")
    row(logged "On" median, logged "Off" median, 1.2, "time", "the same in CPU time of the process (sender included)")
    row("BM_AverageOfNewestRuns/repeats:5_median", "BM_AverageOfNewestRuns_LoadRuns/repeats:5_median", 1.5, "time", "average 50 runs of 2,000 values vs load the 50 files")
    row("BM_BuildDimensionTree", "BM_ReadCommandsThroughHost", 3, "time", "dimension tree of 50,000 commands vs read them")
    row("BM_ShellMenu/iterations:1/manual_time@real", "BM_BareQtWindow/iterations:1/manual_time@real", 1.5, "time", "shell start until menu painted vs bare Qt window")
  }'
exit $status
