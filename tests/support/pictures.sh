# Sourced by the end-to-end checks that compare pictures read from a display server, after
# private_xvfb.sh (or with $work set).

# same_picture EXPECTED ACTUAL KEEP: true when the two pictures are equal pixel for pixel. Else
# sets $differ to how many pixels differ, keeps the pair and their differences as KEEP.png,
# KEEP-expected.png and KEEP-differences.png, and is false.
same_picture() {
    differ=$(compare -metric AE "$1" "$2" "$work/differences.png" 2>&1 || true)
    [ "$differ" = 0 ] && return 0
    cp "$1" "$3-expected.png"
    cp "$2" "$3.png"
    cp "$work/differences.png" "$3-differences.png"
    return 1
}
