#!/bin/sh
# restarts.sh DRIVER: a run that quits and goes on several times answers with the status of its end, and leaves no
# temporary folder behind, whether it ends well or not.
set -eu
driver=$1
scratch=$(mktemp -d)
log=$(mktemp)
trap 'rm -rf "$scratch" "$log"' EXIT

play() {
    printf '%s\n' "$@" | TMPDIR=$scratch "$driver" > "$log" 2>&1
}

if ! play sign-in restart restart sign-in restart; then
    echo "a run that restarts three times failed:"
    cat "$log"
    exit 1
fi
if play sign-in restart restart 'await NoSuchScreen 1'; then
    echo "a run that fails after two restarts answered success"
    exit 1
fi
if [ -n "$(ls -A "$scratch")" ]; then
    echo "the runs left behind:"
    ls -A "$scratch"
    exit 1
fi
