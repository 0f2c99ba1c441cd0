#!/usr/bin/env bash
# Cuts a release, or makes a release's upstream tarball.
#
#   scripts/release.sh VERSION NOTES [DATE]   # names VERSION (of DATE, today in UTC unless given)
#                                             # everywhere, commits, tags vVERSION, makes its tarball
#   scripts/release.sh --tarball TAG [FOLDER] # poteslot_VERSION.orig.tar.gz of TAG, in FOLDER (.)
#
# NOTES is a text file of the release's notes, one line a change: "en: ..." in English, each
# followed by its "ja: ..." in Japanese. They go into the metainfo's release, packaging/changelog
# and debian/changelog (English), beside the version in CMakeLists.txt (project(VERSION) and
# POTESLOT_RELEASE_DATE), the manual page's header and the package files the README names; the
# test versions.agree is run on the result before the commit.
#
# The tarball is the tag's tree without debian/ (the source package carries that beside it):
# every file with the time of the tag's commit, in git's sorted order, file modes from a fixed
# umask and gzip without a name or time of its own, so one tag always gives the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."

tarball() { # TAG FOLDER: writes FOLDER/poteslot_VERSION.orig.tar.gz, prints its path
    local tag=$1 folder=$2 version
    version=${tag#v}
    git rev-parse -q --verify "refs/tags/$tag^{commit}" >/dev/null \
        || { echo "release: no tag $tag" >&2; exit 1; }
    mkdir -p "$folder"
    # A commit (not a tree) gives git archive the commit's time for every entry.
    git -c tar.umask=0022 archive --format=tar --prefix="poteslot-$version/" "$tag^{commit}" -- . ':!debian' \
        | gzip -9n >"$folder/poteslot_$version.orig.tar.gz"
    echo "$folder/poteslot_$version.orig.tar.gz"
}

if [ "${1:-}" = --tarball ]; then
    [ $# -ge 2 ] || { echo "usage: release.sh --tarball TAG [FOLDER]" >&2; exit 2; }
    tarball "$2" "${3:-.}"
    exit 0
fi

[ $# -ge 2 ] || { echo "usage: release.sh VERSION NOTES [DATE] | --tarball TAG [FOLDER]" >&2; exit 2; }
version=$1
notes=$2
day=${3:-$(date -u +%F)}
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "release: $version is not X.Y.Z" >&2; exit 2; }
[[ $day =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] || { echo "release: $day is not YYYY-MM-DD" >&2; exit 2; }
[ -z "$(git status --porcelain)" ] || { echo "release: the work tree has changes; commit them first" >&2; exit 1; }
! git rev-parse -q --verify "refs/tags/v$version" >/dev/null || { echo "release: v$version is tagged already" >&2; exit 1; }

old_version=$(sed -n 's/^project(PoteSlot VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
old_day=$(sed -n 's/^set(POTESLOT_RELEASE_DATE \([0-9-]*\))$/\1/p' CMakeLists.txt)
[ -n "$old_version" ] && [ -n "$old_day" ] || { echo "release: CMakeLists.txt names no release" >&2; exit 1; }
# The distribution of the changelogs' entries: the one the last release named.
distribution=$(sed -n '1s/^poteslot ([^)]*) \([^;]*\);.*/\1/p' debian/changelog)

english=()
japanese=()
while IFS= read -r line; do
    case $line in
    en:*) english+=("$(echo "${line#en:}" | sed 's/^ *//')") ;;
    ja:*) japanese+=("$(echo "${line#ja:}" | sed 's/^ *//')") ;;
    "") ;;
    *) echo "release: a line of $notes is neither en: nor ja:: $line" >&2; exit 2 ;;
    esac
done <"$notes"
[ ${#english[@]} -gt 0 ] && [ ${#english[@]} = ${#japanese[@]} ] \
    || { echo "release: $notes needs each en: line followed by its ja: line" >&2; exit 2; }

sed -i "s/^project(PoteSlot VERSION $old_version /project(PoteSlot VERSION $version /;
        s/^set(POTESLOT_RELEASE_DATE $old_day)$/set(POTESLOT_RELEASE_DATE $day)/" CMakeLists.txt
sed -i "1s/.*/.TH POTESLOT 6 $day \"poteslot $version\" Games/" packaging/poteslot.6
sed -i "s/poteslot_$old_version\([-_.]\)/poteslot_$version\1/g" README.md

xml_escape() { sed 's/&/\&amp;/g; s/</\&lt;/g; s/>/\&gt;/g'; }
# The metainfo: the release before keeps its own version and date; the new one takes CMake's.
{
    echo "    <release version=\"@PROJECT_VERSION@\" date=\"@POTESLOT_RELEASE_DATE@\">"
    echo "      <description>"
    # A paragraph a change: software centres' validators want a description to open with one.
    for i in "${!english[@]}"; do
        echo "        <p>$(xml_escape <<<"${english[$i]}")</p>"
        echo "        <p xml:lang=\"ja\">$(xml_escape <<<"${japanese[$i]}")</p>"
    done
    echo "      </description>"
    echo "    </release>"
} >/tmp/release-$$.xml
sed -i "s/<release version=\"@PROJECT_VERSION@\" date=\"@POTESLOT_RELEASE_DATE@\">/<release version=\"$old_version\" date=\"$old_day\">/" \
    packaging/poteslot.metainfo.xml.in
sed -i "/<releases>/r /tmp/release-$$.xml" packaging/poteslot.metainfo.xml.in
rm -f /tmp/release-$$.xml

# A Debian changelog entry: the bullets folded at 76 columns under "  * ".
entry() { # VERSION
    echo "poteslot ($1) $distribution; urgency=medium"
    echo
    for change in "${english[@]}"; do
        fold -s -w 72 <<<"$change" | sed 's/ *$//; 1s/^/  * /; 2,$s/^/    /'
    done
    echo
    echo " -- $(sed -n 's/^Maintainer: //p' debian/control)  $(LC_ALL=C date -u -R -d "$day 12:00:00")"
    echo
}
for changelog in packaging/changelog debian/changelog; do
    suffix=""
    [ "$changelog" = packaging/changelog ] || suffix=-1
    { entry "$version$suffix"; cat "$changelog"; } >"$changelog.new"
    mv "$changelog.new" "$changelog"
done

cmake -DSOURCE_DIR="$PWD" -DVERSION="$version" -DDATE="$day" -P cmake/CheckVersions.cmake
git commit -q -a -m "Release $version"
git tag -a "v$version" -m "poteslot $version"
echo "release: v$version is $(git rev-parse HEAD)"
path=$(tarball "v$version" ..)
sha256sum "$path"
