#!/bin/sh
# same_seed.sh DRIVER SCRIPT: plays the script three times, twice with one seed and once with another, and writes down
# where the battle stands at the end. The same seed must give the same game, and another seed another one.
set -eu
driver=$1
script=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

for run in 7:first 7:second 8:other; do
    seed=${run%%:*}
    name=${run#*:}
    { cat "$script"; echo "battle-digest $out/$name"; } | "$driver" --seed "$seed"
done

if ! cmp -s "$out/first" "$out/second"; then
    echo "two games with one seed went apart:"
    diff "$out/first" "$out/second" | head -20
    exit 1
fi
if cmp -s "$out/first" "$out/other"; then
    echo "another seed gave the same game"
    exit 1
fi
