#!/usr/bin/env bash
# The same arguments give the same bytes on Linux and in the browser build: runs the Linux
# packlead-sim and the browser build's packlead-sim.js (under node) on a table of seeds, lengths and
# options and compares their standard output, standard error, exit codes and the files they write.
# The browser build runs no batches and draws no pictures: those calls must fail with exit code 1
# and a message that names the native build, and write nothing.
#   web_parity_test.sh LINUX-PACKLEAD-SIM PACKLEAD-SIM.JS
# tools/build-web.sh --test runs it with build/packlead-sim (or the Linux build folder given with
# --linux-build DIR) and build-web/packlead-sim.js.
set -euo pipefail

if [[ $# -ne 2 ]]; then
  sed -n '2,9s/^# \{0,1\}//p' "$0" >&2
  exit 2
fi
linux_sim=$(realpath "$1")
web_sim=$(realpath "$2")
for f in "$linux_sim" "$web_sim"; do
  [[ -f "$f" ]] || { echo "web_parity_test: $f is missing" >&2; exit 2; }
done
node=$(command -v node) || { echo "web_parity_test: node is missing" >&2; exit 2; }

# shellcheck source-path=SCRIPTDIR source=../../support/shell_test.sh
source "$(dirname "$0")/../../support/shell_test.sh"
make_work packlead-web-parity

# One case per line: the arguments, split at spaces. Files are named relative to the run's folder.
cases=()
# Single runs to extinction, from seeds across the whole range.
for seed in 0 1 2 3 5 7 11 42 77 99 1000 31337 123456 2147483647 4294967295; do
  cases+=("--seed $seed")
done
# Fixed lengths, from none to a quarter of a million encounters.
for seed in 4 8 65536; do
  for encounters in 0 1 1000 250000; do
    cases+=("--seed $seed --encounters $encounters")
  done
done
cases+=(
  # The trace and the history, to standard output and to files.
  "--seed 7 --encounters 50000 --trace -"
  "--seed 42 --population 8 --trace trace.csv --history history.csv"
  "--seed 1000 --history -"
  "--seed 19 --encounters 400000 --trace trace.csv --history -"
  # Other initial populations.
  "--seed 3 --population 200 --encounters 300000"
  "--seed 9 --population 1 --trace - --history -"
  "--seed 13 --population 0 --encounters 5"
  # The texts, and errors found in the arguments.
  "--help"
  "--version"
  "--seed abc"
  "--runs 3"
  "--seed 1 --runs 0"
  "--seed 4294967295 --runs 2"
)
# What the browser build refuses: a batch and the pictures.
refused=(
  "--seed 100 --runs 4 --runs-csv runs.csv"
  "--seed 3 --history-png run.png"
  "--seed 5000 --runs 3 --runs-png survival.png"
)

failures=0
index=0
for line in "${cases[@]}"; do
  index=$((index + 1))
  read -r -a args <<<"$line"
  dir="$work/$index"
  mkdir -p "$dir/linux" "$dir/web"
  status=0
  (cd "$dir/linux" && "$linux_sim" "${args[@]}" >stdout 2>stderr </dev/null) || status=$?
  echo "$status" >"$dir/linux/exit-code"
  status=0
  (cd "$dir/web" && "$node" "$web_sim" "${args[@]}" >stdout 2>stderr </dev/null) || status=$?
  echo "$status" >"$dir/web/exit-code"

  files=$(cd "$dir" && { ls linux; ls web; } | sort -u)
  parted=()
  for f in $files; do
    cmp -s "$dir/linux/$f" "$dir/web/$f" || parted+=("$f")
  done
  if [[ ${#parted[@]} -eq 0 ]]; then
    echo "same:    $line ($(cat "$dir/linux/stdout" "$dir"/linux/*.csv 2>/dev/null | wc -c) bytes)"
  else
    failures=$((failures + 1))
    echo "PARTED:  $line: ${parted[*]}"
    for f in "${parted[@]}"; do
      if [[ -f "$dir/linux/$f" && -f "$dir/web/$f" ]]; then
        diff "$dir/linux/$f" "$dir/web/$f" | head -n 6 | sed 's/^/         /' || true
      else
        echo "         $f is written by one of them only"
      fi
    done
  fi
done

for line in "${refused[@]}"; do
  index=$((index + 1))
  read -r -a args <<<"$line"
  dir="$work/$index"
  mkdir -p "$dir"
  status=0
  (cd "$dir" && "$node" "$web_sim" "${args[@]}" >stdout 2>stderr </dev/null) || status=$?
  written=$(cd "$dir" && ls | grep -v -x -e stdout -e stderr || true)
  # A picture's refusal names the option that asked for it.
  asked=$(grep -o -e '--history-png' -e '--runs-png' <<<"$line" | head -n 1 || true)
  if [[ $status -eq 1 && ! -s "$dir/stdout" && -z "$written" ]] && grep -q "native packlead-sim" "$dir/stderr" &&
    { [[ -z $asked ]] || grep -q -- "$asked:" "$dir/stderr"; }; then
    echo "refused: $line ($(head -n 1 "$dir/stderr"))"
  else
    failures=$((failures + 1))
    echo "NOT REFUSED: $line: exit code $status, files: ${written:-none}, stderr: $(head -c 200 "$dir/stderr")"
  fi
done

echo "web_parity_test: $((${#cases[@]} + ${#refused[@]})) cases, $failures failed"
[[ $failures -eq 0 ]]
