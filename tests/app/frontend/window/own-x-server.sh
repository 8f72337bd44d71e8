#!/usr/bin/env bash
# own-x-server.sh COMMAND...: runs the command under an X server of its own and answers
# with the command's status. The server picks a free display itself (-displayfd) and says
# which, so that test processes started side by side never race for one number, as
# xvfb-run -a does: two of them could take the same display, and one test process then
# found no server to connect to.
set -uo pipefail
dir=$(mktemp -d)
server=
cleanup() {
    [[ -n $server ]] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
server=$!
if ! read -r display <"$dir/display"; then
    echo "own-x-server.sh: the X server did not start:" >&2
    cat "$dir/log" >&2
    exit 1
fi
DISPLAY=":$display" "$@"
