#!/usr/bin/env bash
# The same arguments give the same bytes on Linux and on Windows: runs the Linux packlead-sim and the
# Windows packlead-sim.exe (under Wine) on a table of seeds, lengths and options and compares their
# standard output, standard error, exit codes and the files they write.
#   windows_parity_test.sh LINUX-PACKLEAD-SIM WINDOWS-PACKLEAD-SIM.EXE WINE-RUN.SH WINE-PREFIX
# tools/build-windows.sh --test runs it with build/packlead-sim (or the Linux build folder given with
# --linux-build DIR) and build-windows/packlead-sim.exe.
#
# The model draws with distributions and a logarithm of its own, so every seed gives the same bits on
# both systems; a seed that parts is a fault.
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

# The arguments are UTF-8, as a user's terminal gives them; Wine reads them in the locale's character set.
export LC_ALL=C.UTF-8

# shellcheck source-path=SCRIPTDIR source=../../support/shell_test.sh
source "$(dirname "$0")/../../support/shell_test.sh"
make_work packlead-parity

# One case per line: the arguments, split at spaces; " ; " separates runs made one after the other in
# the same folder (their outputs follow each other). Files are named relative to the run's folder,
# which starts with a folder for each of the names below.
folders=(Jürgen Ελληνικά Кириллица 日本語 🐕)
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
  # Names in other scripts than Latin, with diacritics and outside the BMP, for every file written or
  # read; a fullwidth digit is no digit, and the multiplication sign is the size's "x".
  "--seed 42 --population 8 --trace Jürgen/dög-ü-日本.csv --history Ελληνικά/ιστορία.csv"
  "--seed 7 --encounters 2000 --trace 🐕/🐕🐾.csv --history -"
  "--seed 5000 --runs 30 --jobs 4 --runs-csv Кириллица/прогоны.csv"
  "--seed 20 --runs 3 --runs-csv 日本語/α-0.csv ; --seed 23 --runs 3 --runs-csv 🐕/犬-1.csv ; --merge --runs-csv Jürgen/été.csv 🐕/犬-1.csv 日本語/α-0.csv"
  "--merge 日本語/なし.csv"
  "--seed ５"
  "--seed 3 --history-png 🐕/x.png --size 1000×0"
  "--size 1000×300"
  "--trace nowhere-Jürgen/日本.csv"
  # Arguments that messages escape or cut.
  "--seed $(printf 'red\033[31m')"
  "--population $(printf '9%.0s' {1..20000})"
  "--bogus-ö"
)

# Lines for the log: at most 300 characters each, with their control characters made visible (ESC as
# ^[), their letters as they are.
visible() {
  while IFS= read -r text; do printf '%s\n' "${text:0:300}"; done | sed 's/\x1b/^[/g; s/[[:cntrl:]]/?/g'
}

failures=0
index=0
for line in "${cases[@]}"; do
  index=$((index + 1))
  dir="$work/$index"
  for side in linux windows; do
    mkdir -p "$dir/$side"
    (cd "$dir/$side" && mkdir "${folders[@]}")
  done
  # The runs of the case, in order.
  rest=$line
  while [[ -n "$rest" ]]; do
    run=${rest%% ; *}
    [[ "$run" == "$rest" ]] && rest= || rest=${rest#* ; }
    read -r -a args <<<"$run"
    status=0
    (cd "$dir/linux" && "$linux_sim" "${args[@]}" >>stdout 2>>stderr </dev/null) || status=$?
    echo "$status" >>"$dir/linux/exit-code"
    status=0
    (cd "$dir/windows" && sh "$wine_run" "$prefix" "$windows_sim" "${args[@]}" >>stdout 2>>stderr </dev/null) || status=$?
    echo "$status" >>"$dir/windows/exit-code"
  done

  # Every file of either run, in every folder, byte for byte.
  mapfile -t files < <(cd "$dir" && { (cd linux && find . -type f -printf '%P\n'); (cd windows && find . -type f -printf '%P\n'); } | sort -u)
  parted=()
  for f in "${files[@]}"; do
    cmp -s "$dir/linux/$f" "$dir/windows/$f" || parted+=("$f")
  done
  # The case as the log shows it: short, and with its control characters made visible.
  shown=$(printf '%s\n' "${line:0:150}" | visible)
  [[ ${#line} -gt 150 ]] && shown+="..."
  if [[ ${#parted[@]} -eq 0 ]]; then
    echo "same:   $shown ($(find "$dir/linux" -type f \( -name stdout -o -name '*.csv' \) -exec cat {} + | wc -c) bytes)"
  else
    failures=$((failures + 1))
    echo "PARTED: $shown: ${parted[*]}"
    for f in "${parted[@]}"; do
      if [[ -f "$dir/linux/$f" && -f "$dir/windows/$f" ]]; then
        cmp "$dir/linux/$f" "$dir/windows/$f" | sed 's/^/        /' || true
        diff "$dir/linux/$f" "$dir/windows/$f" | head -n 6 | visible | sed 's/^/        /' || true
      else
        echo "        $f is written by one of them only"
      fi
    done
  fi
done

echo "windows_parity_test: ${#cases[@]} cases, $failures parted"
[[ $failures -eq 0 ]]
