#!/usr/bin/env bash
# Runs a Packlead batch without a scheduler: its shards (seed ranges) with GNU parallel, on this
# machine or on several over ssh, then their merge.
set -euo pipefail

program=batch.sh
here=$(dirname -- "$(realpath -- "${BASH_SOURCE[0]}")")
# shellcheck source-path=SCRIPTDIR source=../common.sh
source "$here/../common.sh"

usage() {
  cat <<'EOF'
Usage: batch.sh --seed S --runs N --results DIR [OPTION...]

Runs the batch of the seeds S to S+N-1 as shards, one range of seeds each, with GNU parallel: each
writes DIR/shard-K.csv; a shard that fails is tried once more, and when it fails again the shards
still running are stopped and nothing is merged. Once every shard has succeeded, packlead-sim
--merge joins them into DIR/runs.csv (the same bytes as one packlead-sim --seed S --runs N
--runs-csv) and writes the summary line into DIR/summary.txt and on standard output.

Running the same command again resumes the batch: the shards that succeeded (in DIR/joblog) are
kept, the others run, and the merge follows.

  --seed S              the first seed, 0 to 4294967295
  --runs N              the number of runs
  --results DIR         the results folder, created if missing
  --runs-per-shard R    seeds per shard (default: 1000; static ranges of heavy-tailed runs balance
                        their work only from about 1000 runs each)
  --cpus-per-shard C    the processes of each shard's packlead-sim (--jobs C; default: 1)
  --shards-at-once J    shards at once on each machine (default: one per C cores)
  --sim PATH            the packlead-sim to run (default: the packlead-sim on the PATH)
  --sshlogin LOGIN      run shards on this machine too (GNU parallel's --sshlogin, for example
                        8/alice@lab2 for 8 at once there, or : for this machine); may be repeated;
                        needs ssh without a password, and the results folder and packlead-sim at
                        the same paths on every machine (a shared folder)
  --survival-png        the merge also draws the survival curve into DIR/survival.png (--runs-png)
  -h, --help            show this text and exit

Exit code 0 once merged, 2 on bad arguments, 1 when a shard or the merge fails.
EOF
}

first_seed='' runs='' results='' per_shard='' cpus=1 at_once='' sim=packlead-sim png=no
logins=()
while [[ $# -gt 0 ]]; do
  # --option=value is --option value.
  if [[ $1 == --*=* ]]; then
    set -- "${1%%=*}" "${1#*=}" "${@:2}"
  fi
  option=$1
  case $option in
    -h | --help) usage; exit 0 ;;
    --survival-png) png=yes ;;
    --seed | --runs | --results | --runs-per-shard | --cpus-per-shard | --shards-at-once | --sim | --sshlogin)
      need_value "$@"
      value=$2
      shift
      case $option in
        --seed) first_seed=$(whole_number --seed "$value" 0 "$last_seed") ;;
        --runs) runs=$(whole_number --runs "$value" 1 4294967296) ;;
        --results) results=$value ;;
        --runs-per-shard) per_shard=$(whole_number --runs-per-shard "$value" 1 4294967296) ;;
        --cpus-per-shard) cpus=$(whole_number --cpus-per-shard "$value" 1 1024) ;;
        --shards-at-once) at_once=$(whole_number --shards-at-once "$value" 1 100000) ;;
        --sim) sim=$value ;;
        --sshlogin) logins+=(--sshlogin "$value") ;;
      esac ;;
    *) bad_argument "unknown argument '$option'" ;;
  esac
  shift
done
[[ -n $first_seed ]] || bad_argument "--seed is required: the first seed of the batch"
[[ -n $runs ]] || bad_argument "--runs is required: the number of runs"
[[ -n $results ]] || bad_argument "--results is required: the folder of the shards and the merge"
check_seed_range "$first_seed" "$runs"
[[ -n $per_shard ]] || per_shard=1000
sim=$(program_path --sim "$sim")
[[ -n $at_once ]] || at_once="$(( 100 / cpus > 0 ? 100 / cpus : 1 ))%"
command -v parallel >/dev/null || fail "GNU parallel is not installed (Debian: apt install parallel)"

# The batch's settings: a folder holds one batch, which the same command resumes.
results=$(results_folder "$results")
settings="seed=$first_seed runs=$runs runs-per-shard=$per_shard"
if [[ -f $results/batch.settings ]]; then
  [[ $(<"$results/batch.settings") == "$settings" ]] ||
    bad_argument "--results: '$results' holds another batch ($(<"$results/batch.settings")); use a new folder"
else
  existing=$(batch_file_in "$results")
  [[ -z $existing ]] ||
    bad_argument "--results: '$results' holds the files of a batch already ($existing); use a new folder"
  echo "$settings" >"$results/batch.settings"
fi

# The shards, one line each: its number, first seed and runs.
shards=$(( (runs + per_shard - 1) / per_shard ))
for (( k = 0; k < shards; ++k )); do
  start=$(( first_seed + k * per_shard ))
  echo "$k $start $(( runs - k * per_shard < per_shard ? runs - k * per_shard : per_shard ))"
done >"$results/shards.list"

echo "batch.sh: $shards shards of up to $per_shard seeds in $results" >&2
rm -f -- "$results/summary.txt" "$results/runs.csv" "$results/survival.png"
# -q quotes the command and its arguments (paths with spaces) for the shell that runs it, here or
# over ssh. A shard's summary line goes to standard error with its number; standard output
# holds only the batch's summary line.
status=0
parallel --joblog "$results/joblog" --resume-failed --retries 2 --halt now,fail=1 --jobs "$at_once" \
  "${logins[@]}" --colsep ' ' --tagstring 'shard {1}:' \
  -q "$sim" --seed '{2}' --runs '{3}' --jobs "$cpus" --runs-csv "$results/shard-{1}.csv" \
  :::: "$results/shards.list" </dev/null >&2 || status=$?
if (( status != 0 )); then
  # The shards whose last attempt failed (the log's Seq counts from 1).
  failed=$(awk -F '\t' 'NR > 1 { failed[$1] = ($7 != 0 || $8 != 0) } END { for (s in failed) if (failed[s]) print s - 1 }' \
             "$results/joblog" | sort -n | tr '\n' ' ')
  failed=${failed% }
  case $failed in
    '') failed="a shard" ;;
    *' '*) failed="the shards $failed" ;;
    *) failed="shard $failed" ;;
  esac
  fail "$failed failed (GNU parallel's exit code $status, the log in $results/joblog); nothing is merged." \
       "The same command again runs the shards that have not succeeded, and merges."
fi

shard_files=()
for (( k = 0; k < shards; ++k )); do
  shard_files+=("$results/shard-$k.csv")
done
picture=()
[[ $png == no ]] || picture=(--runs-png "$results/survival.png")
"$sim" --merge --seed "$first_seed" --runs "$runs" --runs-csv "$results/runs.csv" "${picture[@]}" \
  "${shard_files[@]}" >"$results/summary.txt.part" ||
  { status=$?; rm -f -- "$results/summary.txt.part"; fail "the merge failed (exit code $status, its message above)"; }
mv -- "$results/summary.txt.part" "$results/summary.txt"
cat -- "$results/summary.txt"
