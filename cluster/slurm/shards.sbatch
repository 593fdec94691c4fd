#!/usr/bin/env bash
# One task of a Packlead batch's job array: task k runs the k-th seed range of the batch and writes
# shard-k.csv into the results folder. submit.sh submits it; by hand:
#   sbatch --array=0-K [--cpus-per-task=C] --chdir=RESULTS --output=logs/shard-%a.out \
#          shards.sbatch SIM FIRST_SEED RUNS RUNS_PER_TASK RESULTS
#SBATCH --job-name=packlead-shards
set -euo pipefail

program=shards.sbatch
usage() {
  cat <<'EOF'
Usage: sbatch --array=0-K [SBATCH_OPTION...] shards.sbatch SIM FIRST_SEED RUNS RUNS_PER_TASK RESULTS

One task of a job array over the seeds FIRST_SEED to FIRST_SEED+RUNS-1: task k runs the seeds
FIRST_SEED + k * RUNS_PER_TASK onwards (RUNS_PER_TASK of them, fewer in the last task) with
SIM --jobs $SLURM_CPUS_PER_TASK (1 without --cpus-per-task) and writes RESULTS/shard-k.csv, which
SIM writes under a temporary name and renames once complete. Its summary line goes to the
task's standard output. submit.sh submits the array and its merge.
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
[[ $# -eq 5 ]] || bad_argument "needs 5 arguments (SIM FIRST_SEED RUNS RUNS_PER_TASK RESULTS), got $#"
sim=$1 first_seed=$2 runs=$3 per_task=$4 results=$5
for number in "$first_seed" "$runs" "$per_task"; do
  [[ $number =~ ^[0-9]+$ ]] || bad_argument "'$number' is not a whole number"
done
task=${SLURM_ARRAY_TASK_ID:-}
[[ -n $task ]] || bad_argument "runs as a task of a Slurm job array (sbatch --array=...)"

# The task's seeds; base 10 even with leading zeros.
start=$(( 10#$first_seed + 10#$task * 10#$per_task ))
end=$(( 10#$first_seed + 10#$runs ))
(( start < end )) || bad_argument "task $task starts at seed $start, past the batch's last seed $((end - 1))"
count=$(( end - start < 10#$per_task ? end - start : 10#$per_task ))

cd -- "$results"
# A task that fails leaves no shard behind, not even one of an earlier attempt.
rm -f -- "shard-$task.csv"
echo "task $task: seeds $start to $((start + count - 1)) on ${SLURM_CPUS_PER_TASK:-1} CPUs, on $(hostname)"
exec "$sim" --seed "$start" --runs "$count" --jobs "${SLURM_CPUS_PER_TASK:-1}" --runs-csv "shard-$task.csv"
