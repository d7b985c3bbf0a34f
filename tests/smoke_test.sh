#!/bin/sh
# The whole program on the dummy video and audio drivers: 30 frames in a
# fresh data directory, then the command line's ways out.
set -u
game="$1"
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
fail() { echo "smoke: $*"; exit 1; }

"$game" --frames 30 --data "$dir/data" || fail "exit status $? after 30 frames"
[ -f "$dir/data/underdig.log" ] || fail "no log written"
[ -f "$dir/data/settings.sqlite3" ] || fail "no settings store"
if grep -q '^error:' "$dir/data/underdig.log"; then
  grep '^error:' "$dir/data/underdig.log"; fail "errors in the log"
fi

"$game" --help >/dev/null || fail "--help did not succeed"
"$game" --frames 0 >/dev/null 2>&1; [ $? -eq 2 ] || fail "--frames 0 was not refused"
"$game" --no-such-flag >/dev/null 2>&1; [ $? -eq 2 ] || fail "an unknown flag was not refused"
"$game" --data "$dir/data" --scene NoSuchScene >/dev/null 2>&1; [ $? -eq 2 ] || fail "an unknown scene was not refused"
: > "$dir/file"
"$game" --data "$dir/file/sub" --frames 1 >/dev/null 2>&1; [ $? -eq 1 ] || fail "an unusable data directory was not refused"
"$game" --dump-art "$dir/art" >/dev/null 2>&1 || fail "--dump-art failed"
[ -f "$dir/art/contact_sheet.png" ] || fail "--dump-art wrote no contact sheet"
exit 0
