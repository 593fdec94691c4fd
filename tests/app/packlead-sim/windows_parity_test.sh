#!/usr/bin/env bash
# The same arguments give the same bytes on Linux and on Windows: runs the Linux packlead-sim and the
# Windows packlead-sim.exe (under Wine) on a table of seeds, lengths and options and compares their
# standard output, standard error, exit codes and the files they write.
#   windows_parity_test.sh LINUX-PACKLEAD-SIM WINDOWS-PACKLEAD-SIM.EXE WINE-RUN.SH WINE-PREFIX
# tools/build-windows.sh --test runs it with build/packlead-sim (or the Linux build folder given with
# --linux-build DIR) and build-windows/packlead-sim.exe.
#
# The seeds are runs whose bytes were seen equal; MinGW's log differs from glibc's by one ulp on about
# one input in a thousand, so about one normal draw in ten thousand (a dog's strength) does, and a
# seed where such a difference changes an outcome would part. None of the seeds here does (nor any of
# the seeds 0 to 1999 run to extinction); a seed that parts belongs in a note here, not in the table.
set -euo pipefail

if [[ $# -ne 4 ]]; then
  sed -n '2,8s/^# \{0,1\}//p' "$0" >&2
  exit 2
fi
linux_sim=$(realpath "$1")
windows_sim=$(realpath "$2")
wine_run=$(realpath "$3")
prefix=$(realpath "$4")
for f in "$linux_sim" "$windows_sim" "$wine_run"; do
  [[ -f "$f" ]] || { echo "windows_parity_test: $f is missing" >&2; exit 2; }
done

# shellcheck source-path=SCRIPTDIR source=../../support/shell_test.sh
source "$(dirname "$0")/../../support/shell_test.sh"
make_work packlead-parity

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
  # Batches, with the rows in seed order whatever the number of workers.
  "--seed 100 --runs 64 --jobs 4 --runs-csv -"
  "--seed 5000 --runs 30 --jobs 1 --runs-csv runs.csv"
  "--seed 4294967200 --runs 96 --jobs 8"
  "--seed 2 --runs 12 --population 3 --encounters 100000 --jobs 16 --runs-csv -"
  "--seed=77 --runs=5 --encounters=20000 --runs-csv=runs.csv"
  # The texts, and errors found in the arguments.
  "--help"
  "--version"
  "--seed abc"
  "--runs 3"
  "--seed 1 --runs 0"
  "--seed 4294967295 --runs 2"
)

failures=0
index=0
for line in "${cases[@]}"; do
  index=$((index + 1))
  read -r -a args <<<"$line"
  dir="$work/$index"
  mkdir -p "$dir/linux" "$dir/windows"
  status=0
  (cd "$dir/linux" && "$linux_sim" "${args[@]}" >stdout 2>stderr </dev/null) || status=$?
  echo "$status" >"$dir/linux/exit-code"
  status=0
  (cd "$dir/windows" && sh "$wine_run" "$prefix" "$windows_sim" "${args[@]}" >stdout 2>stderr </dev/null) || status=$?
  echo "$status" >"$dir/windows/exit-code"

  # Every file of either run, byte for byte.
  files=$(cd "$dir" && { ls linux; ls windows; } | sort -u)
  parted=()
  for f in $files; do
    cmp -s "$dir/linux/$f" "$dir/windows/$f" || parted+=("$f")
  done
  if [[ ${#parted[@]} -eq 0 ]]; then
    echo "same:   $line ($(cat "$dir/linux/stdout" "$dir"/linux/*.csv 2>/dev/null | wc -c) bytes)"
  else
    failures=$((failures + 1))
    echo "PARTED: $line: ${parted[*]}"
    for f in "${parted[@]}"; do
      if [[ -f "$dir/linux/$f" && -f "$dir/windows/$f" ]]; then
        cmp "$dir/linux/$f" "$dir/windows/$f" | sed 's/^/        /' || true
        diff "$dir/linux/$f" "$dir/windows/$f" | head -n 6 | sed 's/^/        /' || true
      else
        echo "        $f is written by one of them only"
      fi
    done
  fi
done

echo "windows_parity_test: ${#cases[@]} cases, $failures parted"
[[ $failures -eq 0 ]]
