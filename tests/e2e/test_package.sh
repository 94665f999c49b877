# The Debian package: cpack builds it from the build folder with the three
# programs, every file that `cmake --install` puts in place, the manual pages
# gzipped, the copyright file and the Debian changelog; its control data
# names the package, its Debian revision and its libraries; its maintainer
# scripts register m-kiosk as a login shell and remove it again; lintian
# finds nothing to warn about; and every manual page renders without a
# single groff warning.
set -u
BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
export LANG=C.UTF-8 LC_ALL=C.UTF-8

fail() {
  echo "FAIL: $*"
  exit 1
}

# --- The manual pages as written render cleanly, in groff and in man.
for page in "$SOURCE"/man/*.[0-9]; do
  out=$(groff -ww -z -man "$page" 2>&1) || fail "groff failed on $page: $out"
  [ -z "$out" ] || fail "groff warns on $page: $out"
  out=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man failed on $page"
  [ -z "$out" ] || fail "man warns on $page: $out"
done

# --- The package, built into a folder of its own.
(cd "$TMP" && cpack -G DEB -B "$TMP/out" --config "$BUILD/CPackConfig.cmake") \
  >"$TMP/cpack.log" 2>&1 || { cat "$TMP/cpack.log"; fail "cpack failed"; }
debs=("$TMP"/out/velmarix_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "no single velmarix_*.deb: $(ls "$TMP/out")"
deb=${debs[0]}

info=$(dpkg-deb -I "$deb") || fail "dpkg-deb -I failed"
grep -qx ' Package: velmarix' <<<"$info" || fail "package name: $info"
grep -qE '^ Depends: (.*, )?libtinfo6( \([^)]*\))?(,|$)' <<<"$info" || fail "Depends: $info"
# Terminfo alone: no curses screen library.
grep -qE '^ Depends: .*libncurses' <<<"$info" && fail "Depends on a curses library: $info"
grep -qE '^ Version: [0-9.]+-1$' <<<"$info" || fail "no version with Debian revision 1: $info"

# The maintainer scripts, run as dpkg would on a private copy of the
# shells file: configure adds m-kiosk once, remove takes it out.
mkdir "$TMP/control"
dpkg-deb -e "$deb" "$TMP/control" || fail "dpkg-deb -e failed"
mkdir -p "$TMP/dpkg-root/etc"
shells="$TMP/dpkg-root/etc/shells"
printf '/bin/sh\n/usr/bin/bash\n' >"$shells"
run_script() { DPKG_ROOT="$TMP/dpkg-root" sh "$TMP/control/$1" "$2" || fail "$1 $2 failed"; }
run_script postinst configure
run_script postinst configure
[ "$(grep -cx /usr/bin/m-kiosk "$shells")" = 1 ] || fail "postinst: $(cat "$shells")"
run_script postrm remove
grep -q m-kiosk "$shells" && fail "postrm left m-kiosk: $(cat "$shells")"
grep -qx /usr/bin/bash "$shells" || fail "postrm removed another shell"

# lintian, where it is installed: no error and no warning (its overrides
# carry their reasons in packaging/lintian-overrides).
if command -v lintian >/dev/null; then
  # Its temporary folders go with ours.
  out=$(TMPDIR="$TMP" lintian "$deb" 2>&1) || fail "lintian: $out"
  out=$(grep -v '^running with root privileges is not recommended!$' <<<"$out")
  [ -z "$out" ] || fail "lintian: $out"
fi

contents=$(dpkg-deb --contents "$deb" | sed -E 's/^([^ ]+ +){5}//')
has() { grep -qxF -- "$1" <<<"$contents" || fail "the package lacks $1"; }
for f in ./usr/bin/velmarix ./usr/bin/m ./usr/bin/vxsetup \
  ./usr/share/man/man1/velmarix.1.gz ./usr/share/man/man1/m.1.gz \
  ./usr/share/man/man1/vxsetup.1.gz ./usr/share/man/man5/velmarix.dat.5.gz \
  ./usr/share/man/man5/velmarix.conf.5.gz \
  ./usr/share/doc/velmarix/copyright ./usr/share/doc/velmarix/changelog.Debian.gz; do
  has "$f"
done
has "./usr/share/man/man1/m-kiosk.1.gz -> m.1.gz"

# Everything the install rules put in place is packaged, links as links
# (m-kiosk among them, once the rules make it).
DESTDIR="$TMP/installed" cmake --install "$BUILD" --prefix /usr >/dev/null ||
  fail "cmake --install failed"
while IFS= read -r path; do
  entry=".${path#"$TMP/installed"}"
  if [ -L "$path" ]; then
    has "$entry -> $(readlink "$path")"
  else
    has "$entry"
  fi
done < <(find "$TMP/installed" ! -type d)

# Every page of man/ is installed, and the installed pages are the sources.
mkdir "$TMP/root"
dpkg-deb -x "$deb" "$TMP/root" || fail "dpkg-deb -x failed"
for page in "$SOURCE"/man/*.[0-9]; do
  name=$(basename "$page")
  packaged="$TMP/root/usr/share/man/man${name##*.}/$name.gz"
  [ -f "$packaged" ] || fail "$name is not in the package"
  zcat "$packaged" | cmp -s - "$page" || fail "the packaged $name differs from man/$name"
done
for p in velmarix m vxsetup; do
  [ -x "$TMP/root/usr/bin/$p" ] || fail "/usr/bin/$p is not executable"
done
# The programs of the package run: they answer --help.
"$TMP/root/usr/bin/vxsetup" --help | grep -q "Usage: vxsetup" || fail "vxsetup --help"
echo "package: $(basename "$deb") holds $(wc -l <<<"$contents") entries"
