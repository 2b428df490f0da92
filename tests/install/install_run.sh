#!/usr/bin/env bash
# Installs the suite into a temporary prefix, moves the prefix elsewhere and runs it from there
# alone: the source and build trees are hidden (a private mount namespace, where the system
# allows one), the environment holds no ZEPHRA_DATA_DIR and the resources must come from
# ../share/zephra beside the programs.
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" --prefix "$tmp/staged" >/dev/null
mv "$tmp/staged" "$tmp/prefix"
prefix=$tmp/prefix
catalogue=$prefix/share/zephra/lang/DEU30000.txt
test -f "$catalogue"

# A marker in the installed catalogue only: printing it proves the installed copy is read.
expected=$(awk -F'\t' '$1 == "30145" { print $2 }' "$catalogue")
test -n "$expected"
sed -i "s/^30145\t.*/30145\t$expected (installed)/" "$catalogue"

cat > "$tmp/run.sh" <<SCRIPT
set -euo pipefail
cd "$tmp"
for hidden in "$source" "$build"; do
  if [ -d "\$hidden" ] && [ -n "\${HIDE:-}" ]; then mount -t tmpfs none "\$hidden"; fi
done
if [ -n "\${HIDE:-}" ] && [ -e "$build/CMakeCache.txt" ]; then echo "build tree still visible" >&2; exit 1; fi
export PATH=$prefix/bin:/usr/bin:/bin HOME=$tmp ZEPHRA_HOME=$tmp/home QT_QPA_PLATFORM=offscreen
msg=\$(zephra msg --lang 1031 30145)
echo "msg: \$msg"
[ "\$msg" = "$expected (installed)" ] || { echo "zephra msg printed '\$msg'" >&2; exit 1; }

zephra doc render "$prefix/share/zephra/samples/bracket-a.zep" "$tmp/slide.png" --size 320x209
[ "\$(head -c 8 "$tmp/slide.png" | od -An -c | tr -d ' ')" = "211PNG\r\n032\n" ] || { echo "doc render wrote no PNG" >&2; exit 1; }

zephra setup >/dev/null
zephra-shell --demo "$tmp/demo" > "$tmp/demo.out" 2>&1 || { cat "$tmp/demo.out" >&2; exit 1; }
grep -q '^Part: BRACKET-7' "$tmp/demo.out" || { echo "the demo printed no report" >&2; cat "$tmp/demo.out" >&2; exit 1; }
test -s "$tmp/demo/06-report.png"
echo "the suite ran from $prefix alone"
SCRIPT

mkdir "$tmp/probe"
if [ "$(id -u)" -eq 0 ] && unshare --mount --propagation private mount -t tmpfs none "$tmp/probe" 2>/dev/null; then
  env -i HIDE=1 unshare --mount --propagation private bash "$tmp/run.sh"
else
  echo "note: no private mount namespace here; the source and build trees stay visible, the" \
       "installed catalogue's marker still shows the installed resources are the ones read"
  env -i bash "$tmp/run.sh"
fi
