#!/usr/bin/env bash
# Builds the Debian source package and the binary package from what is committed (HEAD), as a
# Debian build daemon would: in a pristine Debian root (12, or --suite) made for the run (mmdebstrap, variant
# buildd) with only the Build-Depends installed, the network cut and no usable HOME, the tests run
# during the build. The upstream tarball is the release's (scripts/release.sh --tarball), the
# Debian directory HEAD's. Then checks what came out:
#   - which tests the build skipped, and what each said;
#   - dpkg-buildpackage a second time in the same tree (its clean leaves the source as it was);
#   - lintian --pedantic on the .changes, the .dsc and the .deb: no error, warning or info tag;
#   - the installed package played under Xvfb (debian/tests/control, run against /usr/games);
#   - a second build of the same source, from another folder, gives the same .deb byte for byte;
#   - so do two CPack packages built from two clones in two folders, under umasks 022 and 002.
# Lintian and what the installed package's tests need are fetched before the build with the rest
# and installed only after it, from apt's cache, with the network still cut.
# The packages, the build log and lintian's report land in debian-package-out/.
#
#   scripts/debian-package.sh            # everything above; needs root or sudo (fresh-root.sh)
#   scripts/debian-package.sh --lean     # CI, which has run every test twice just before: the
#                                        # package built without its tests (the nocheck profile),
#                                        # lintian and the installed package's tests only
#   scripts/debian-package.sh --suite trixie ... # the same for another Debian release
#   scripts/debian-package.sh --inside [--lean]  # the steps themselves, in a root with the Build-Depends
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD

lean=""
suite=bookworm
inside=0
while [ $# -gt 0 ]; do
    case $1 in
    --lean) lean=--lean ;;
    --inside) inside=1 ;;
    --suite) suite=$2; shift ;;
    *) echo "debian-package: unknown option $1" >&2; exit 2 ;;
    esac
    shift
done

# What the installed package's checks need after the build: lintian, the autopkgtest's packages
# (debian/tests/control) and the package's own fixed dependencies (the font), which a lean build
# does not install.
test_depends=$(sed -n '/^Depends:/,/^[A-Z]/{/^ /{s/[ ,]//g;/^poteslot$/d;p}}' debian/tests/control | sort -u | tr '\n' ' ')
runtime_depends=$(sed -n '/^Package: poteslot$/,/^$/p' debian/control \
    | sed -n '/^Depends:/,/^[A-Z]/{/^ /{s/[ ,]//g;/^\$/d;p}}' | tr '\n' ' ')
after_build="lintian $test_depends $runtime_depends"

if [ $inside = 0 ]; then
    started=$SECONDS
    rm -rf debian-package-out
    # A lean build installs only what the nocheck profile builds with.
    profile=""
    [ -z "$lean" ] || profile="-P nocheck"
    set +e
    ./scripts/fresh-root.sh --suite "$suite" --variant buildd --no-home --offline \
        --prepare "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -qq --no-install-recommends $profile ./ >/dev/null && DEBIAN_FRONTEND=noninteractive apt-get install --download-only -y -qq --no-install-recommends $after_build >/dev/null" \
        --copy-out debian-package-out \
        ./scripts/debian-package.sh --inside $lean
    rc=$?
    set -e
    if [ -d fresh-root-out/debian-package-out ]; then
        mv fresh-root-out/debian-package-out debian-package-out
        rmdir fresh-root-out 2>/dev/null || true
    fi
    echo "debian-package: exit status $rc after $((SECONDS - started)) s; results in debian-package-out/"
    exit $rc
fi

out=$top/debian-package-out
work=/tmp/debian-package
mkdir -p "$out" "$work"
version=$(dpkg-parsechangelog -S Version)
upstream=${version%-*}
arch=$(dpkg --print-architecture)
jobs=$(nproc 2>/dev/null || echo 2)
# A fair part of a shared machine: the checks under Xvfb lean on timing, and more at once buys little.
[ "$jobs" -le 8 ] || jobs=8
export DEB_BUILD_OPTIONS="parallel=$jobs"
build_args=()
if [ -n "$lean" ]; then
    DEB_BUILD_OPTIONS="$DEB_BUILD_OPTIONS nocheck"
    build_args=(-Pnocheck)
fi
step_started=$SECONDS
step_name=""
step() { # NAME: ends the step before, saying how long it took, and begins this one
    [ -z "$step_name" ] || echo "-- debian-package: $step_name took $((SECONDS - step_started)) s"
    step_name=$1
    step_started=$SECONDS
    [ -z "$step_name" ] || echo "== debian-package: $step_name"
}

# The upstream tarball is the release's, made from its tag (scripts/release.sh --tarball); the
# Debian directory is HEAD's. Between releases, while HEAD's program differs from the tag's, the
# tarball is made the same way from HEAD and the build says it is not the release's.
orig=$work/poteslot_$upstream.orig.tar.gz
if git rev-parse -q --verify "refs/tags/v$upstream^{commit}" >/dev/null \
    && git diff --quiet "v$upstream" HEAD -- . ':!debian'; then
    ./scripts/release.sh --tarball "v$upstream" "$work" >/dev/null
    echo "debian-package: the upstream tarball of v$upstream: $(sha256sum <"$orig" | cut -d' ' -f1)"
else
    echo "debian-package: HEAD's program is not release $upstream's (no tag v$upstream, or changes since); its tarball is made from HEAD" >&2
    git -c tar.umask=0022 archive --format=tar --prefix="poteslot-$upstream/" HEAD -- . ':!debian' | gzip -9n >"$orig"
fi
build_in() { # FOLDER [EXTRA dpkg-buildpackage ARGS]: unpack the source package there and build it
    local folder=$1
    shift
    mkdir -p "$folder"
    cp "$orig" "$folder/"
    tar -xzf "$orig" -C "$folder"
    git archive --format=tar HEAD debian | tar -x -C "$folder/poteslot-$upstream"
    (cd "$folder/poteslot-$upstream" && dpkg-buildpackage -us -uc "$@")
}

# Nothing the build does not ask for: lintian and the installed tests' tools come after it.
if dpkg-query -W -f='${db:Status-Status}' lintian 2>/dev/null | grep -qx installed; then
    echo "debian-package: lintian is installed before the build; the root should hold only the Build-Depends" >&2
    exit 1
fi

step "building the source and binary packages in $work/a"
build_in "$work/a" "${build_args[@]}" >"$out/build.log" 2>&1 || { tail -80 "$out/build.log"; exit 1; }
first=$work/a
cp "$first"/poteslot_* "$first"/poteslot-dbgsym_* "$out/"

if [ -z "$lean" ]; then
    step "test counts of the build"
    grep -E "tests passed, " "$out/build.log" || true
    echo "skipped:"
    sed -n '/^The following tests did not run:/,/^[^\t]/{/^\t/p}' "$out/build.log"
    # CTest keeps a skipped test's words in its log only: each test's name, then what it said.
    echo "what they said:"
    awk '/^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name) }
         /^skipped: / { print "\t" name ": " substr($0, 10); prev = $0; next }
         prev ~ /: Skipped$/ && $0 != "" { print "\t" name ": " $0 }
         { prev = $0 }' "$first"/poteslot-"$upstream"/obj-*/Testing/Temporary/LastTest.log | sort -u
fi

if [ -z "$lean" ]; then
    step "dpkg-buildpackage a second time in the same tree, without the tests"
    # The first build's clean must leave the source as it was unpacked, or dpkg-source refuses.
    (cd "$first/poteslot-$upstream" && DEBIAN_FRONTEND=noninteractive DEB_BUILD_OPTIONS="$DEB_BUILD_OPTIONS nocheck" \
        dpkg-buildpackage -us -uc -Pnocheck) >"$out/build-again.log" 2>&1 || { tail -40 "$out/build-again.log"; exit 1; }
    cmp "$out/poteslot_${version}.dsc" "$first/poteslot_${version}.dsc"
    cmp "$out/poteslot_${version}_$arch.deb" "$first/poteslot_${version}_$arch.deb"
    echo "the second build in the same tree passed and gave the same .dsc and .deb"
fi

step "installing lintian and the installed tests' packages, fetched before the build"
sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends --no-download $after_build >/dev/null

step "lintian"
# No error, warning or info tag. The package is checked by the lintian of each release it is built
# for, and Debian 13's calls the Standards-Version Debian 12's knows out of date: that override
# (debian/source/lintian-overrides) is unused on Debian 12, and that alone is let pass.
lintian --pedantic -EviIL +pedantic "$first/poteslot_${version}_$arch.changes" >"$out/lintian.txt" 2>&1 || true
cat "$out/lintian.txt"
if grep -E '^[EWI]: ' "$out/lintian.txt" \
    | grep -qvE '^I: poteslot source: unused-override out-of-date-standards-version '; then
    echo "debian-package: lintian has remarks" >&2
    exit 1
fi

step "the installed package under Xvfb (debian/tests/control)"
# Its dependencies are all installed by now; apt's --no-download does not take a file of its own.
sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$first/poteslot_${version}_$arch.deb" >/dev/null
# Each Test-Command as autopkgtest runs it: from the source tree, with a scratch folder of its own.
sed -n 's/^Test-Command: //p' debian/tests/control | while read -r test; do
    echo "-- $test"
    scratch=$(mktemp -d)
    (cd "$first/poteslot-$upstream" && HOME=$scratch AUTOPKGTEST_TMP=$scratch bash -c "$test") </dev/null
done

if [ -z "$lean" ]; then
    step "a second build from another folder, without the tests"
    DEB_BUILD_OPTIONS="$DEB_BUILD_OPTIONS nocheck" build_in "$work/elsewhere/b" -b -Pnocheck >"$out/build-b.log" 2>&1 \
        || { tail -40 "$out/build-b.log"; exit 1; }
    cmp "$first/poteslot_${version}_$arch.deb" "$work/elsewhere/b/poteslot_${version}_$arch.deb"
    echo "the two builds gave the same poteslot_${version}_$arch.deb"
fi

if [ -z "$lean" ]; then
    step "two CPack packages from two clones in two folders, under umasks 022 and 002"
    for clone in "$work/cpack-a:022" "$work/other/cpack-b:002"; do
        mask=${clone##*:}
        clone=${clone%:*}
        git clone --quiet --no-hardlinks "$top" "$clone"
        (umask "$mask" && cd "$clone" && cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null \
            && cmake --build build -j "$jobs" >/dev/null && cmake --build build --target package >/dev/null)
    done
    cmp "$work/cpack-a/build/poteslot_${upstream}_$arch.deb" "$work/other/cpack-b/build/poteslot_${upstream}_$arch.deb"
    echo "the two clones, under umasks 022 and 002, gave the same poteslot_${upstream}_$arch.deb"
fi
step ""
