#!/usr/bin/env bash
# What the desktop sees of an installed suite: launchers, metainfo, file types (by name and by
# first bytes), the editor offered for shows, the thumbnailer's command and the manual pages.
set -euo pipefail
build=$(cd "$1" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
share=$prefix/share
fail() { echo "FAIL: $*" >&2; exit 1; }

desktop-file-validate "$share"/applications/zephra-{shell,editor,manager}.desktop
appstreamcli validate --no-net "$share/metainfo/org.zephra.Console.metainfo.xml"
for icon in zephra-shell zephra-editor zephra-manager; do
  grep -q "^Icon=$icon$" "$share/applications/$icon.desktop" || fail "$icon.desktop names another icon"
  test -s "$share/icons/hicolor/scalable/apps/$icon.svg" || fail "no icon $icon.svg"
done

# File types as a file manager finds them, the magic checked on files without their extension.
update-mime-database "$share/mime" >/dev/null 2>&1 || { update-mime-database "$share/mime"; fail "update-mime-database"; }
update-desktop-database "$share/applications"
export XDG_DATA_DIRS=$share:/usr/share XDG_DATA_HOME=$tmp/xdg-home HOME=$tmp
zephra=$prefix/bin/zephra
samples=$share/zephra/samples
mkdir "$tmp/files"
cp "$samples/bracket-a.zep" "$samples/bracket.prg" "$tmp/files/"
"$zephra" doc convert "$samples/bracket-a.zep" "$tmp/files/show.zpx" --binary >/dev/null
cp "$tmp/files/show.zpx" "$tmp/files/show-without-extension"
ZEPHRA_HOME=$tmp/home "$zephra" archive export "$samples/bracket-a.zep" "$tmp/files/bracket.exp" >/dev/null
cp "$tmp/files/bracket.exp" "$tmp/files/archive-without-extension"
while read -r file type; do
  got=$(gio info -a standard::content-type "$tmp/files/$file" | sed -n 's/.*standard::content-type: //p')
  [ "$got" = "$type" ] || fail "$file is '$got', not $type"
done <<TYPES
bracket-a.zep application/x-zephra-show
show.zpx application/x-zephra-show-binary
show-without-extension application/x-zephra-show-binary
bracket.prg text/x-zephra-part-program
bracket.exp application/x-zephra-export
archive-without-extension application/x-zephra-export
TYPES
for type in application/x-zephra-show application/x-zephra-show-binary; do
  offered=$(PATH=$prefix/bin:$PATH gio mime "$type")
  grep -q 'zephra-editor.desktop' <<<"$offered" || fail "the editor is not offered for $type"
done

# The thumbnailer's command line as a file manager expands it: the whole first slide, scaled.
thumbnailer=$share/thumbnailers/zephra.thumbnailer
exec_line=$(sed -n 's/^Exec=//p' "$thumbnailer")
[[ "$exec_line" == "$prefix/libexec/zephra/zephra-thumbnailer "* ]] || fail "the thumbnailer runs '$exec_line'"
grep -qx "TryExec=$zephra" "$thumbnailer" || fail "the thumbnailer's TryExec is not $zephra"
for input in bracket-a.zep show.zpx; do
  cmd=${exec_line//%i/$tmp/files/$input}
  cmd=${cmd//%o/$tmp/thumb.png}
  cmd=${cmd//%s/128}
  rm -f "$tmp/thumb.png"
  env -u DISPLAY ZEPHRA_HOME=$tmp/home $cmd
  info=$(ZEPHRA_HOME=$tmp/home "$zephra" picture info "$tmp/thumb.png" | tr '\n' ' ')
  [ "$info" = "kind: bitmap format: png width: 128 height: 83 " ] || fail "thumbnail of $input: $info"
done

# Every manual page renders without warnings, under its own name, with the program's options.
while read -r page needle; do
  file=$share/man/man1/$page.1.gz
  out=$(MANWIDTH=80 man -l --warnings "$file" 2>"$tmp/man.err")
  [ ! -s "$tmp/man.err" ] || { cat "$tmp/man.err" >&2; fail "man -l $page.1 warned"; }
  grep -q "^NAME" <<<"$out" || fail "$page.1 has no NAME"
  grep -qF -- "$needle" <<<"$out" || fail "$page.1 lacks '$needle'"
done <<PAGES
zephra zephra doc render SHOW OUT.png
zephra-shell --demo [DIR]
zephra-editor --program PRG
zephra-manager zephra-manager
PAGES
echo "launchers, metainfo, file types, thumbnailer and manual pages check out"
