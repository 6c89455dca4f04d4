#!/usr/bin/env bash
# Fetches Debian 13's (trixie) JUCE source package with apt, builds it and installs it into a
# prefix that CMake's find_package(JUCE CONFIG) can use; prints that package's config folder
# (for -DJUCE_DIR=...) as the last line on standard output, everything else on standard error.
# Needs root and the packages of scripts/install-deps.sh (dpkg-dev for apt-get source).
#
# apt checks what it fetches: the signed InRelease of trixie gives the Sources index's hash, the
# index gives the hashes of the .dsc and the tarballs, and apt-get source refuses a file that
# does not match. The source entry is a file of this script's own in /etc/apt/sources.list.d,
# updated on its own (the machine's other lists are neither fetched nor cleaned).
#
# Cached in $CORVANE_JUCE8_CACHE (default /var/cache/corvane-juce8), one prefix per source
# version: a later run asks apt for trixie's current version (a second or two) and reuses the
# prefix when it matches; when the archive cannot be reached, it reuses the newest prefix there.
set -euo pipefail
cache=${CORVANE_JUCE8_CACHE:-/var/cache/corvane-juce8}
sources_file=/etc/apt/sources.list.d/corvane-juce8-src.sources
log() { echo "build-juce8: $*" >&2; }

mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9

config_dir_of() { find "$1/lib/cmake" -maxdepth 1 -name 'JUCE-8.*' -type d | head -n1; }

newest_cached() {
    local stamp
    stamp=$(ls -t "$cache"/*/prefix/.complete 2>/dev/null | head -n1) || true
    if [ -n "$stamp" ]; then config_dir_of "$(dirname "$stamp")"; fi
}

# The archive key file that the machine's own Debian sources name (Debian 13 may name the .pgp
# form): two entries for the same suite must not name different keys.
keyring=$(grep -hosE '/usr/share/keyrings/debian-archive-keyring\.(gpg|pgp)' /etc/apt/sources.list.d/debian.sources |
    head -n1) || true
keyring=${keyring:-/usr/share/keyrings/debian-archive-keyring.gpg}
cat >"$sources_file" <<EOF
# Debian 13's source packages, for the JUCE 8 build of the tests (scripts/build-juce8.sh).
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: trixie
Components: main
Signed-By: $keyring
EOF

apt_own_list=(-o "Dir::Etc::sourcelist=$sources_file" -o Dir::Etc::sourceparts=- -o APT::Get::List-Cleanup=0)
if ! apt-get "${apt_own_list[@]}" update -qq >&2; then
    dir=$(newest_cached)
    [ -n "$dir" ] || { log "cannot reach Debian's archive and nothing is cached"; exit 1; }
    log "cannot reach Debian's archive: using the cached $dir"
    echo "$dir"
    exit 0
fi

# The source package that builds juce-modules-source (named "juce" in Debian 12 and 13).
package=$(apt-cache showsrc juce-modules-source | sed -n 's/^Package: //p' | head -n1)
version=$(apt-cache showsrc "$package" | sed -n 's/^Version: \(8\.\)/\1/p' | sort -V | tail -n1)
[ -n "$version" ] || { log "no JUCE 8 source package in trixie"; exit 1; }
work=$cache/$version
prefix=$work/prefix

if [ -f "$prefix/.complete" ]; then
    log "JUCE $version: cached in $prefix"
    config_dir_of "$prefix"
    exit 0
fi

log "JUCE $version: fetching the source package $package"
rm -rf "$work"
mkdir -p "$work/src"
# apt's sandbox user must be able to write into the download folder.
chown _apt "$work/src" 2>/dev/null || true
(cd "$work/src" && apt-get source -qq --only-source "$package=$version" >&2)
src=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | head -n1)
[ -n "$src" ] || { log "apt-get source left no source tree"; exit 1; }

# Debian's own configuration (debian/rules) without the Projucer; the helper programs that the
# package config imports are built, and juceaide at configure time. ccache serves a rebuild.
log "JUCE $version: building into $prefix"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_INSTALL_LIBDIR=lib -DJUCE_TOOL_INSTALL_DIR=bin -DJUCE_BUILD_EXTRAS=OFF \
    -DJUCE_BUILD_EXAMPLES=OFF "${launcher[@]}" >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log" >&2; exit 1; }
cmake --build "$work/build" >"$work/build.log" 2>&1 || { tail -n 50 "$work/build.log" >&2; exit 1; }
cmake --install "$work/build" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; exit 1; }

# Debian's patch to the package config names the modules where the package puts them
# (/usr/share/juce/modules); here they are in the prefix.
config_dir=$(config_dir_of "$prefix")
modules=$(find "$prefix/include" -mindepth 2 -maxdepth 2 -name modules -type d | head -n1)
[ -n "$config_dir" ] && [ -d "$modules/juce_core" ] || { log "the install left no package config or modules"; exit 1; }
sed -i "s|/usr/share/juce/modules|$modules|g" "$config_dir/JUCEConfig.cmake"
if grep -q '/usr/share/juce' "$config_dir/JUCEConfig.cmake"; then
    log "$config_dir/JUCEConfig.cmake still names /usr/share/juce"
    exit 1
fi

cp "$src/LICENSE.md" "$prefix/LICENSE.md"
rm -rf "$work/src" "$work/build"
touch "$prefix/.complete"
log "JUCE $version: installed in $prefix"
echo "$config_dir"
