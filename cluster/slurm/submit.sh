#!/usr/bin/env bash
# Submits a Packlead batch to Slurm: a job array with one task per seed range (shards.sbatch), then
# its merge (merge.sbatch), which runs only once every task has succeeded.
set -euo pipefail

program=submit.sh
here=$(dirname -- "$(realpath -- "${BASH_SOURCE[0]}")")
# shellcheck source-path=SCRIPTDIR source=../common.sh
source "$here/../common.sh"

# The default runs per task keeps the array within Slurm's default MaxArraySize of 1001.
readonly most_tasks=1000

usage() {
  cat <<'EOF'
Usage: submit.sh --seed S --runs N --results DIR [OPTION...] [-- SBATCH_OPTION...]

Submits the batch of the seeds S to S+N-1 to Slurm as a job array, one task per range of seeds,
each writing DIR/shard-K.csv, and a merge that joins them into DIR/runs.csv (the same bytes as one
packlead-sim --seed S --runs N --runs-csv) and writes the summary line into DIR/summary.txt. The
merge depends on every task (afterok): a failed task cancels it instead of leaving statistics that
silently miss runs. The task logs are DIR/logs/shard-K.out, the merge's DIR/logs/merge.out.

  --seed S              the first seed, 0 to 4294967295
  --runs N              the number of runs
  --results DIR         the results folder, created if missing; it must be on a file system that
                        every node sees, and must not hold the files of another batch
  --runs-per-task R     seeds per task (default: 1000, or more so that the array has at most 1000
                        tasks; static ranges of heavy-tailed runs balance their work only from
                        about 1000 runs each)
  --cpus-per-task C     CPUs of each task, on which its packlead-sim runs (--jobs C; default: 1)
  --sim PATH            the packlead-sim to run, at the same path on every node (default: the
                        packlead-sim on the PATH)
  --survival-png        the merge also draws the survival curve into DIR/survival.png (--runs-png)
  --partition P         the partition of both jobs
  --account A           the account of both jobs
  --qos Q               the quality of service of both jobs
  --time T              the time limit of each task (sbatch --time)
  --merge-time T        the time limit of the merge (default: the --time of the tasks)
  -h, --help            show this text and exit
  --                    the arguments after it go to both sbatch calls unchanged

It prints the two job ids and the commands that rerun a failed task and merge again. Exit code 0
once both jobs are submitted, 2 on bad arguments, 1 when sbatch fails.
EOF
}

first_seed='' runs='' results='' per_task='' cpus=1 sim=packlead-sim png=no
common=() task_time=() merge_time=()
while [[ $# -gt 0 ]]; do
  # --option=value is --option value.
  if [[ $1 == --*=* ]]; then
    set -- "${1%%=*}" "${1#*=}" "${@:2}"
  fi
  option=$1
  case $option in
    -h | --help) usage; exit 0 ;;
    --survival-png) png=yes ;;
    --) shift; common+=("$@"); break ;;
    --seed | --runs | --results | --runs-per-task | --cpus-per-task | --sim | --partition | --account | --qos | \
    --time | --merge-time)
      need_value "$@"
      value=$2
      shift
      case $option in
        --seed) first_seed=$(whole_number --seed "$value" 0 "$last_seed") ;;
        --runs) runs=$(whole_number --runs "$value" 1 4294967296) ;;
        --results) results=$value ;;
        --runs-per-task) per_task=$(whole_number --runs-per-task "$value" 1 4294967296) ;;
        --cpus-per-task) cpus=$(whole_number --cpus-per-task "$value" 1 1024) ;;
        --sim) sim=$value ;;
        --time) task_time=("--time=$value") ;;
        --merge-time) merge_time=("--time=$value") ;;
        *) common+=("$option=$value") ;;
      esac ;;
    *) bad_argument "unknown argument '$option'" ;;
  esac
  shift
done
[[ -n $first_seed ]] || bad_argument "--seed is required: the first seed of the batch"
[[ -n $runs ]] || bad_argument "--runs is required: the number of runs"
[[ -n $results ]] || bad_argument "--results is required: the folder of the shards and the merge"
check_seed_range "$first_seed" "$runs"
[[ -n $per_task ]] || per_task=$(default_runs_per_shard "$runs" "$most_tasks")
sim=$(program_path --sim "$sim")
[[ ${#merge_time[@]} -gt 0 ]] || merge_time=("${task_time[@]}")
command -v sbatch >/dev/null || fail "sbatch is not on the PATH: this script needs a Slurm cluster"

results=$(results_folder "$results")
existing=$(batch_file_in "$results")
[[ -z $existing ]] ||
  bad_argument "--results: '$results' holds the files of a batch already ($existing); use a new folder"
mkdir -p -- "$results/logs"

tasks=$(( (runs + per_task - 1) / per_task ))
job_arguments=("$sim" "$first_seed" "$runs" "$per_task" "$results")
merge_arguments=("${job_arguments[@]}")
[[ $png == no ]] || merge_arguments+=(survival.png)
shards_options=("--cpus-per-task=$cpus" "--chdir=$results" --output=logs/shard-%a.out "${task_time[@]}" "${common[@]}")
merge_options=("--chdir=$results" --output=logs/merge.out "${merge_time[@]}" "${common[@]}")
after_the_array=(--kill-on-invalid-dep=yes)

# sbatch --parsable prints "ID" or "ID;CLUSTER".
shards_job=$(sbatch --parsable "--array=0-$((tasks - 1))" "${shards_options[@]}" "$here/shards.sbatch" "${job_arguments[@]}") ||
  fail "sbatch refused the job array of $tasks tasks (above; Slurm's MaxArraySize limits the tasks, a larger --runs-per-task makes fewer)"
shards_job=${shards_job%%;*}
merge_job=$(sbatch --parsable "--dependency=afterok:$shards_job" "${after_the_array[@]}" "${merge_options[@]}" \
                   "$here/merge.sbatch" "${merge_arguments[@]}") ||
  fail "sbatch refused the merge (above); the array is job $shards_job: scancel $shards_job to drop it"
merge_job=${merge_job%%;*}

# The commands below, quoted for the shell, rerun the tasks "$k" and merge again.
quoted() { printf ' %q' "$@"; }
last_runs=$(( runs - (tasks - 1) * per_task ))
cpu_text="$cpus CPUs"
(( cpus > 1 )) || cpu_text="1 CPU"
if (( tasks == 1 )); then
  echo "shards: job $shards_job, task 0 (seeds $first_seed to $((first_seed + runs - 1)), on $cpu_text)"
else
  last=''
  (( last_runs == per_task )) || last=", $last_runs in the last"
  echo "shards: job $shards_job, tasks 0-$((tasks - 1)) ($per_task seeds each$last, on $cpu_text each)"
fi
echo "merge: job $merge_job, once every task has succeeded"
echo "results: $results (logs in logs/; runs.csv and summary.txt once merged)"
echo "If a task fails, Slurm cancels the merge (DependencyNeverSatisfied). To rerun task k and merge again:"
echo "  k=K  # the failed task, or a list such as 1,3"
echo "  id=\$(sbatch --parsable --array=\"\$k\"$(quoted "${shards_options[@]}" "$here/shards.sbatch" "${job_arguments[@]}")) &&"
echo "  sbatch --dependency=afterok:\"\${id%%;*}\"$(quoted "${after_the_array[@]}" "${merge_options[@]}" "$here/merge.sbatch" "${merge_arguments[@]}")"
