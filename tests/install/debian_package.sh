#!/usr/bin/env bash
# Builds the Debian package with CPack, installs it with apt-get as a user would, runs the
# installed tool from /usr and removes the package again. Needs root; skipped (exit 77) otherwise.
set -euo pipefail
build=$(cd "$1" && pwd)
skip() { echo "SKIPPED: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "installing a Debian package needs root (run the tests as root, or install it by hand: make package && sudo apt-get install ./build/zephra_*.deb)"
command -v apt-get >/dev/null && command -v dpkg-shlibdeps >/dev/null || skip "apt-get and dpkg-shlibdeps (dpkg-dev) are needed"

# One package test at a time on the machine, and never over an installation made by hand.
exec 9>/var/lock/zephra-package-test.lock
flock 9
if dpkg-query -W -f='${Status}' zephra 2>/dev/null | grep -q "install ok installed"; then
  skip "a zephra package is installed already; this test does not replace or remove it"
fi

tmp=$(mktemp -d)
cleanup() {
  if dpkg-query -W -f='${Status}' zephra 2>/dev/null | grep -q installed; then
    apt-get -o DPkg::Lock::Timeout=900 purge -y -qq zephra >/dev/null 2>&1 || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

(cd "$build" && cpack -G DEB -B "$tmp" >/dev/null)
debs=("$tmp"/zephra_*.deb)
[ -f "${debs[0]}" ] || { echo "FAIL: cpack wrote no zephra_*.deb" >&2; exit 1; }
cd "$tmp"
export DEBIAN_FRONTEND=noninteractive
apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "./$(basename "${debs[0]}")" >/dev/null

for f in /usr/bin/zephra /usr/bin/zephra-shell /usr/bin/zephra-editor /usr/bin/zephra-manager \
         /usr/bin/libzephra_monitor.so /usr/bin/libzephra_report.so \
         /usr/share/zephra/lang/ENU30000.txt /usr/share/applications/zephra-editor.desktop \
         /usr/share/mime/packages/zephra.xml /usr/share/man/man1/zephra.1.gz /usr/share/man/man1/zephra-shell.1.gz \
         /usr/share/metainfo/org.zephra.Console.metainfo.xml; do
  [ -e "$f" ] || { echo "FAIL: the package did not install $f" >&2; exit 1; }
done
grep -q '^Exec=/usr/libexec/zephra/zephra-thumbnailer %i %o %s$' /usr/share/thumbnailers/zephra.thumbnailer \
  || { echo "FAIL: the packaged thumbnailer entry does not run /usr/libexec/zephra/zephra-thumbnailer" >&2; exit 1; }
ZEPHRA_HOME="$tmp/home" /usr/libexec/zephra/zephra-thumbnailer /usr/share/zephra/samples/shaft.zep "$tmp/thumb.png" 64 >/dev/null
[ -s "$tmp/thumb.png" ] || { echo "FAIL: the packaged thumbnailer wrote no preview" >&2; exit 1; }
msg=$(env -i HOME="$tmp" ZEPHRA_HOME="$tmp/home" /usr/bin/zephra msg --lang 1031 30145)
[ "$msg" = "Diashow-Monitor" ] || { echo "FAIL: the installed tool printed '$msg'" >&2; exit 1; }

apt-get -o DPkg::Lock::Timeout=900 purge -y -qq zephra >/dev/null
for f in /usr/bin/zephra /usr/share/zephra /usr/share/applications/zephra-shell.desktop; do
  [ ! -e "$f" ] || { echo "FAIL: $f is left after removing the package" >&2; exit 1; }
done
echo "the package installed, ran and removed cleanly"
