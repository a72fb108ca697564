#!/usr/bin/env bash
# Builds the Debian package with scripts/package, unpacks it into a temporary
# folder and checks it: its name and fields, every file it holds (and nothing
# else), the desktop entry, the metainfo, the icons and the manual pages, and
# that the unpacked programs start: --version, --help without a display, a
# book opened offscreen with the data written to the per-user folder only.
#   check_package.sh VERSION
set -euo pipefail
version="$1"
root="$(cd "$(dirname "$0")/../.." && pwd)"
fail() { echo "check_package: $*" >&2; exit 1; }

deb="$("$root/scripts/package" | tail -n 1)"
[ "$(basename "$deb")" = "paivo_${version}_amd64.deb" ] || fail "package named $(basename "$deb")"

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# Fields: dependencies come from the binaries (dpkg-shlibdeps), OpenCC's data by hand.
fields="$(dpkg-deb -f "$deb" Package Version Architecture Depends)"
grep -qx "Package: paivo" <<<"$fields" || fail "package field: $fields"
grep -qx "Version: $version" <<<"$fields" || fail "version field: $fields"
grep -qx "Architecture: amd64" <<<"$fields" || fail "architecture field: $fields"
depends="$(dpkg-deb -f "$deb" Depends)"
names="$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//')"
for lib in libc6 libstdc++6 libqt6core6 libqt6widgets6 libqt6dbus6 libqt6webenginecore6 libqt6webenginewidgets6 libopencc-data; do
  grep -Fqx "$lib" <<<"$names" || fail "no dependency on $lib: $depends"
done

# Exactly these files.
expected="./usr/bin/paivo
./usr/bin/paivo-cli
./usr/lib/x86_64-linux-gnu/paivo/libpaivo-web-engine.so
./usr/share/applications/paivo.desktop
./usr/share/man/man1/paivo-cli.1.gz
./usr/share/man/man1/paivo.1.gz
./usr/share/metainfo/invalid.paivo.paivo.metainfo.xml"
for size in 16 22 24 32 48 64 128 256; do
  expected+=$'\n'"./usr/share/icons/hicolor/${size}x${size}/apps/paivo.png"
done
files="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)"
[ "$files" = "$(sort <<<"$expected")" ] || fail "files differ from the expected list:
$(diff <(sort <<<"$expected") <(echo "$files"))"

dpkg-deb -x "$deb" "$tmp/root"
usr="$tmp/root/usr"

# Icons: PNG pictures of their folder's size.
for size in 16 22 24 32 48 64 128 256; do
  png="$usr/share/icons/hicolor/${size}x${size}/apps/paivo.png"
  header="$(od -An -tx1 -N24 "$png" | tr -d ' \n')"
  [ "${header:0:16}" = "89504e470d0a1a0a" ] || fail "$png is no PNG"
  [ $((16#${header:32:8})) -eq "$size" ] && [ $((16#${header:40:8})) -eq "$size" ] || fail "$png is not ${size}x${size}"
done

# The desktop entry starts the installed reader; the metainfo names it.
grep -qx "Exec=paivo %f" "$usr/share/applications/paivo.desktop" || fail "desktop entry Exec"
grep -q "<launchable type=\"desktop-id\">paivo.desktop</launchable>" "$usr/share/metainfo/invalid.paivo.paivo.metainfo.xml" \
  || fail "metainfo launchable"
grep -q "<release version=\"$version\"" "$usr/share/metainfo/invalid.paivo.paivo.metainfo.xml" \
  || fail "metainfo has no release $version"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$usr/share/metainfo/invalid.paivo.paivo.metainfo.xml" >&2 || fail "metainfo does not validate"
fi
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$usr/share/applications/paivo.desktop" || fail "desktop entry does not validate"
fi

# Manual pages format without a warning and carry the version.
for page in paivo paivo-cli; do
  man="$usr/share/man/man1/$page.1.gz"
  warnings="$(zcat "$man" | groff -man -Tutf8 -ww -z 2>&1)"
  [ -z "$warnings" ] || fail "$page.1: $warnings"
  zcat "$man" | grep -q "Paivo $version" || fail "$page.1 has no version"
done

# The programs start: --version and --help answer without a display.
out="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$usr/bin/paivo" --version)"
[ "$out" = "paivo $version" ] || fail "paivo --version said: $out"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$usr/bin/paivo" --help | grep -q -- "--version" \
  || fail "paivo --help"
out="$("$usr/bin/paivo-cli" --version)"
[ "$out" = "paivo-cli $version" ] || fail "paivo-cli --version said: $out"
book="$root/tests/data/books/xiyouji_gb18030.txt"
"$usr/bin/paivo-cli" info "$book" | grep -q "^encoding=0 " || fail "paivo-cli info"

# The reader links no part of the web engine: its view is a module, loaded
# from beside the program's folder when a book service first needs a page.
module="$usr/lib/x86_64-linux-gnu/paivo/libpaivo-web-engine.so"
if readelf -d "$usr/bin/paivo" | grep -q "NEEDED.*WebEngine"; then fail "paivo links the web engine"; fi
readelf -d "$module" | grep -q "NEEDED.*libQt6WebEngineWidgets" || fail "the module does not link the web engine"
nm -D --defined-only "$module" | grep -q " paivoMakeWebPage$" || fail "the module has no entry point"
strings -e l "$usr/bin/paivo" | grep -qx "/../lib/x86_64-linux-gnu/paivo/libpaivo-web-engine.so" \
  || fail "paivo does not look for the module where the package puts it"

# The installed reader opens a book and keeps its data in the per-user
# folder, never beside the program (which here is writable).
mkdir -p "$tmp/home"
HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/data" XDG_CONFIG_HOME="$tmp/home/config" QT_QPA_PLATFORM=offscreen \
  timeout 60 "$usr/bin/paivo" --report-first-page "$book" | grep -q "^first-page " || fail "paivo showed no page"
[ -s "$tmp/home/data/paivo/booklist.cfg" ] || fail "no book list in the per-user folder"
[ -d "$tmp/home/data/paivo/bkcache" ] || fail "no bkcache in the per-user folder"
[ "$(ls "$usr/bin")" = "$(printf 'paivo\npaivo-cli')" ] || fail "files beside the program: $(ls "$usr/bin")"
echo "check_package: $(basename "$deb") passes"
