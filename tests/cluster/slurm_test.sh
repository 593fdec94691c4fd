#!/usr/bin/env bash
# cluster/slurm/submit.sh on a real one-machine Slurm (one_node_slurm.sh): a job array of 4 tasks
# and its merge give the same runs CSV, summary line and survival picture as one packlead-sim batch
# of those seeds;
# then a task that fails cancels the merge, and rerunning that task with the commands submit.sh
# prints, and merging again, gives the same bytes again.
#
#   slurm_test.sh PACKLEAD_SIM SUBMIT_SH
# Exit code 0 on success, 1 on failure, 77 when Slurm, munge or root is missing (CTest counts that
# as skipped, except under CI=true). Every wait has a time limit, and the whole test gives up after
# 100 s, stopping the daemons either way.
set -euo pipefail
sim=$(realpath "${1:?usage: slurm_test.sh PACKLEAD_SIM SUBMIT_SH}")
submit=$(realpath "${2:?usage: slurm_test.sh PACKLEAD_SIM SUBMIT_SH}")
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
# shellcheck source-path=SCRIPTDIR source=../support/shell_test.sh
source "$here/../support/shell_test.sh"
# shellcheck source-path=SCRIPTDIR source=one_node_slurm.sh
source "$here/one_node_slurm.sh"
missing=$(slurm_tools_missing)
[[ -z $missing ]] || { echo "slurm_test: $missing" >&2; exit 77; }
started=$SECONDS

# The daemons' folder has no spaces (slurm.conf has no quoting); the batch's folders have.
make_work packlead-slurm-test
tmp=$work
# munged, as the user munge, must reach its folder inside.
chmod 0755 "$tmp"
work="$tmp/batch work"
# The end, however it comes: the daemons stopped (a failure to stop them cleanly fails the test),
# after the watchdog below, then the folder removed.
at_exit 'stop_slurm || exit_status=1'
# The watchdog: a stuck daemon or job fails the test long before CTest's timeout would kill it.
(
  trap 'kill "$sleeper" 2>/dev/null; exit 0' TERM
  sleep 100 &
  sleeper=$!
  wait "$sleeper"
  echo "FAIL: the test took more than 100 s" >&2
  kill -TERM $$
) &
watchdog=$!
at_exit 'kill "$watchdog" 2>/dev/null'
trap 'fail "stopped by a signal"' INT TERM HUP

mkdir -p "$tmp/slurm" "$work/sim wrapper" "$work/failing"
start_slurm "$tmp/slurm"
echo "Slurm is up after $((SECONDS - started)) s"

# 11 seeds in tasks of 3 (the last of 2), against one batch of the same seeds.
first_seed=500 runs=11 per_task=3
"$sim" --seed "$first_seed" --runs "$runs" --jobs 2 --runs-csv "$work/one batch.csv" --runs-png "$work/one batch.png" \
  >"$work/one batch.txt"

# The program the tasks run: packlead-sim, except that a task whose number is in the folder
# "failing" exits with 1.
wrapper="$work/sim wrapper/packlead-sim"
printf '%s\n' '#!/usr/bin/env bash' \
  "if [[ -n \${SLURM_ARRAY_TASK_ID:-} && -e $(printf %q "$work/failing")/task-\$SLURM_ARRAY_TASK_ID ]]; then" \
  '  echo "packlead-sim: made to fail by the test" >&2; exit 1' \
  'fi' \
  "exec $(printf %q "$sim") \"\$@\"" >"$wrapper"
chmod +x "$wrapper"

# Submits the batch into the folder $1 (with the extra arguments after it); sets shards_job,
# merge_job and the printed output in submitted.
submit_batch() {
  local results=$1
  shift
  submitted=$(bash "$submit" --seed "$first_seed" --runs "$runs" --runs-per-task "$per_task" --cpus-per-task 1 \
                --results "$results" --sim "$wrapper" "$@") || fail "submit.sh failed: $submitted"
  echo "$submitted"
  shards_job=$(sed -n 's/^shards: job \([0-9]*\), tasks 0-3 .*/\1/p' <<<"$submitted")
  merge_job=$(sed -n 's/^merge: job \([0-9]*\),.*/\1/p' <<<"$submitted")
  [[ -n $shards_job && -n $merge_job ]] || fail "submit.sh printed no job ids for an array of tasks 0-3"
}

# The joined CSV and the summary in the folder $1 are those of the one batch.
same_as_one_batch() {
  local results=$1
  [[ -f $results/runs.csv && -f $results/summary.txt ]] ||
    { tail -n 5 "$results"/logs/* >&2 || true; fail "$results: no runs.csv or summary.txt after the merge"; }
  cmp "$work/one batch.csv" "$results/runs.csv" || fail "$results/runs.csv differs from one batch's --runs-csv"
  cmp "$work/one batch.txt" "$results/summary.txt" || fail "$results/summary.txt differs from one batch's summary line"
}

# The whole batch, merged.
t0=$SECONDS
submit_batch "$work/all tasks" --survival-png
wait_for_jobs 40 "$shards_job" "$merge_job"
[[ $(job_state "$merge_job") == "COMPLETED "* ]] || fail "the merge ended $(job_state "$merge_job")"
same_as_one_batch "$work/all tasks"
cmp "$work/one batch.png" "$work/all tasks/survival.png" || fail "survival.png differs from one batch's --runs-png"
echo "ok: 4 tasks and their merge (CSV, summary, picture) equal one batch ($((SECONDS - t0)) s)"

# Task 2 fails: the merge never runs, and no shard of task 2 is left.
t0=$SECONDS
touch "$work/failing/task-2"
submit_batch "$work/one task fails"
wait_for_jobs 40 "$shards_job" "$merge_job"
[[ $(job_state "${shards_job}_2") == "FAILED "* ]] || fail "task 2 ended $(job_state "${shards_job}_2"), not FAILED"
for task in 0 1 3; do
  [[ $(job_state "${shards_job}_$task") == "COMPLETED "* ]] ||
    fail "task $task ended $(job_state "${shards_job}_$task")"
done
[[ $(job_state "$merge_job") == "CANCELLED DependencyNeverSatisfied" ]] ||
  fail "the merge after a failed task ended $(job_state "$merge_job"), not CANCELLED DependencyNeverSatisfied"
for file in shard-2.csv runs.csv summary.txt logs/merge.out; do
  [[ ! -e "$work/one task fails/$file" ]] || fail "a failed task left $file"
done
grep -q "made to fail" "$work/one task fails/logs/shard-2.out" || fail "task 2's log does not show its failure"
echo "ok: a failed task cancels the merge ($((SECONDS - t0)) s)"

# The rerun, with the commands submit.sh printed: task 2 again, then the merge.
t0=$SECONDS
rm "$work/failing/task-2"
{ echo 'set -euo pipefail'; echo 'k=2'; sed -n '/^  id=\$(sbatch/,$p' <<<"$submitted"; } >"$work/rerun.sh"
[[ $(wc -l <"$work/rerun.sh") -eq 4 ]] || fail "submit.sh printed no rerun commands: $submitted"
rerun=$(bash "$work/rerun.sh") || fail "the printed rerun commands failed: $rerun"
rerun_merge=$(sed -n 's/^Submitted batch job \([0-9]*\).*/\1/p' <<<"$rerun")
[[ -n $rerun_merge ]] || fail "the rerun submitted no merge: $rerun"
# The merge waits for the new task, so it leaves the queue last.
wait_for_jobs 40 "$rerun_merge"
[[ $(job_state "$rerun_merge") == "COMPLETED "* ]] || fail "the merge after the rerun ended $(job_state "$rerun_merge")"
same_as_one_batch "$work/one task fails"
echo "ok: the failed task rerun and merged again equals one batch ($((SECONDS - t0)) s)"

echo "ok (in $((SECONDS - started)) s)"
