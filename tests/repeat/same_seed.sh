#!/bin/sh
# same_seed.sh DRIVER SCRIPT...: plays each script three times, twice with one seed and once with another, and writes
# down where the battle stands at the end. The same seed must give the same game, and another seed another one.
set -eu
driver=$1
shift
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

for script in "$@"; do
    game=$(basename "$script" .drive)
    for run in 7:first 7:second 8:other; do
        seed=${run%%:*}
        name=${run#*:}
        { cat "$script"; echo "battle-digest $out/$name"; } | "$driver" --seed "$seed"
    done
    if ! cmp -s "$out/first" "$out/second"; then
        echo "$game: two games with one seed went apart:"
        diff "$out/first" "$out/second" | head -20
        exit 1
    fi
    if cmp -s "$out/first" "$out/other"; then
        echo "$game: another seed gave the same game"
        exit 1
    fi
done
