#!/usr/bin/env bash
# The merge of a Packlead batch's shards, once every task of its job array has succeeded: the
# joined runs.csv and the summary line in summary.txt. submit.sh submits it; by hand:
#   sbatch --dependency=afterok:ARRAY_JOB --kill-on-invalid-dep=yes --chdir=RESULTS \
#          --output=logs/merge.out merge.sbatch SIM FIRST_SEED RUNS RUNS_PER_TASK RESULTS [PNG]
#SBATCH --job-name=packlead-merge
set -euo pipefail

program=merge.sbatch
usage() {
  cat <<'EOF'
Usage: sbatch --dependency=afterok:ARRAY_JOB --kill-on-invalid-dep=yes [SBATCH_OPTION...]
              merge.sbatch SIM FIRST_SEED RUNS RUNS_PER_TASK RESULTS [PNG]

Joins RESULTS/shard-0.csv, shard-1.csv, ... (one per task of the array over the seeds FIRST_SEED to
FIRST_SEED+RUNS-1, RUNS_PER_TASK seeds each) with SIM --merge into RESULTS/runs.csv, the same bytes
as one batch's --runs-csv, and writes the summary line into RESULTS/summary.txt; with PNG, also the
batch's survival curve into RESULTS/PNG (--runs-png). SIM checks the shards: a missing, cut short or
foreign one fails the merge (the reason in its log) and writes nothing.
EOF
}
if [[ ${1:-} == -h || ${1:-} == --help ]]; then
  usage
  exit 0
fi
bad_argument() {
  echo "$program: $*" >&2
  exit 2
}
[[ $# -eq 5 || $# -eq 6 ]] ||
  bad_argument "needs 5 or 6 arguments (SIM FIRST_SEED RUNS RUNS_PER_TASK RESULTS [PNG]), got $#"
sim=$1 first_seed=$2 runs=$3 per_task=$4 results=$5
for number in "$first_seed" "$runs" "$per_task"; do
  [[ $number =~ ^[0-9]+$ ]] || bad_argument "'$number' is not a whole number"
done
picture=() outputs=(summary.txt runs.csv)
if [[ $# -eq 6 ]]; then
  picture=(--runs-png "$6")
  outputs+=("$6")
fi

cd -- "$results"
tasks=$(( (10#$runs + 10#$per_task - 1) / 10#$per_task ))
shards=()
for (( k = 0; k < tasks; ++k )); do
  shards+=("shard-$k.csv")
done
# The results of an earlier merge go first: after a failed merge there are none, after a merge that
# succeeded all of them, and the summary appears last.
rm -f -- "${outputs[@]}"
"$sim" --merge --seed "$first_seed" --runs "$runs" --runs-csv runs.csv "${picture[@]}" "${shards[@]}" > summary.txt.part ||
  { status=$?; rm -f -- summary.txt.part; exit "$status"; }
mv -- summary.txt.part summary.txt
cat summary.txt
