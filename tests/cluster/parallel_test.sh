#!/usr/bin/env bash
# cluster/parallel/batch.sh on this machine: its shards and merge give the same runs CSV and summary
# line as one packlead-sim batch of those seeds; a shard that fails once is tried again and the
# result is the same; a shard that fails twice stops the others and merges nothing, and the same
# command again reruns only the shards that did not succeed and merges the same bytes.
#
#   parallel_test.sh PACKLEAD_SIM BATCH_SH
# Exit code 0 on success, 1 on failure, 77 when GNU parallel is missing (CTest counts that as
# skipped, except under CI=true).
set -euo pipefail
sim=$(realpath "${1:?usage: parallel_test.sh PACKLEAD_SIM BATCH_SH}")
batch=$(realpath "${2:?usage: parallel_test.sh PACKLEAD_SIM BATCH_SH}")
# shellcheck source-path=SCRIPTDIR source=../support/shell_test.sh
source "$(dirname "$0")/../support/shell_test.sh"
need_tools parallel_test parallel
started=$SECONDS

make_work packlead-parallel-test
work="$work/batch work"
# The slow shard's processes (their name is the path below), stopped at the end whatever happens.
slow_shards() { pgrep -f -- "$work/failing/slow shard" || true; }
at_exit 'kill $(slow_shards) 2>/dev/null'
mkdir -p "$work/sim wrapper" "$work/failing"

# 11 seeds in shards of 3 (the last of 2), against one batch of the same seeds.
first_seed=500 runs=11 per_shard=3
"$sim" --seed "$first_seed" --runs "$runs" --jobs 2 --runs-csv "$work/one batch.csv" --runs-png "$work/one batch.png" \
  >"$work/one batch.txt"

# The program the shards run: packlead-sim, which logs each start of a shard by its first seed;
# "failing/seed-S" holds how many more times the shard of the first seed S fails (once shards 0
# and 1 are done), and "failing/slow-S" makes it wait for 30 s instead.
wrapper="$work/sim wrapper/packlead-sim"
cat >"$wrapper" <<EOF
#!/usr/bin/env bash
failing=$(printf %q "$work/failing")
if [[ \$1 == --seed ]]; then
  echo "\$2" >>"\$failing/starts"
  if [[ -e \$failing/slow-\$2 ]]; then
    exec -a "\$failing/slow shard" sleep 30
  fi
  if [[ -s \$failing/seed-\$2 ]] && (( \$(<"\$failing/seed-\$2") > 0 )); then
    # After the shards 0 and 1, so that which shards succeed does not depend on timing.
    results=\$(dirname "\${@: -1}")
    for (( i = 0; i < 100; ++i )); do
      [[ -e \$results/shard-0.csv && -e \$results/shard-1.csv ]] && break
      sleep 0.1
    done
    echo \$(( \$(<"\$failing/seed-\$2") - 1 )) >"\$failing/seed-\$2"
    echo "packlead-sim: made to fail by the test" >&2
    exit 1
  fi
fi
exec $(printf %q "$sim") "\$@"
EOF
chmod +x "$wrapper"

# Runs the batch into the folder $1, with the further arguments after it; its exit code in status, standard output in out and standard
# error in err.
run_batch() {
  status=0
  bash "$batch" --seed "$first_seed" --runs "$runs" --runs-per-shard "$per_shard" --shards-at-once 4 \
    --results "$1" --sim "$wrapper" "${@:2}" >"$work/out" 2>"$work/err" || status=$?
  out=$(<"$work/out")
  err=$(<"$work/err")
}

# The joined CSV, the summary file and standard output in the folder $1 are those of the one batch.
same_as_one_batch() {
  [[ $status -eq 0 ]] || fail "batch.sh exited with $status: $err"
  cmp "$work/one batch.csv" "$1/runs.csv" || fail "$1/runs.csv differs from one batch's --runs-csv"
  cmp "$work/one batch.txt" "$1/summary.txt" || fail "$1/summary.txt differs from one batch's summary line"
  [[ $out == "$(<"$work/one batch.txt")" ]] || fail "batch.sh printed '$out', not one batch's summary line"
}

# The shards that started since the last call, by their first seed, sorted.
starts() {
  sort -n "$work/failing/starts" | tr '\n' ' '
  rm -f "$work/failing/starts"
}

# The whole batch.
run_batch "$work/all shards" --survival-png
same_as_one_batch "$work/all shards"
cmp "$work/one batch.png" "$work/all shards/survival.png" || fail "survival.png differs from one batch's --runs-png"
[[ $(starts) == "500 503 506 509 " ]] || fail "the shards did not start once each"
echo "ok: 4 shards and their merge (CSV, summary, picture) equal one batch"

# A shard that fails once is tried again.
echo 1 >"$work/failing/seed-506"
run_batch "$work/a shard fails once"
same_as_one_batch "$work/a shard fails once"
[[ $(starts) == "500 503 506 506 509 " ]] || fail "the failing shard was not tried exactly twice"
echo "ok: a shard that failed once is tried again, with the same result"

# A shard that fails twice stops the slow shard still running, and nothing is merged.
echo 2 >"$work/failing/seed-506"
touch "$work/failing/slow-509"
t0=$SECONDS
run_batch "$work/a shard fails twice"
(( SECONDS - t0 < 20 )) || fail "batch.sh waited $((SECONDS - t0)) s for a shard after another had failed"
[[ $status -eq 1 ]] || fail "batch.sh exited with $status, not 1, after a shard failed twice"
grep -q "shard 2 failed" <<<"$err" || fail "batch.sh did not name the failed shard: $err"
[[ -z $out ]] || fail "batch.sh printed '$out' after a shard failed"
for file in shard-2.csv shard-3.csv runs.csv summary.txt; do
  [[ ! -e "$work/a shard fails twice/$file" ]] || fail "a failed batch left $file"
done
[[ -z $(slow_shards) ]] || fail "the slow shard was left running"
[[ $(starts) == "500 503 506 506 509 " ]] || fail "the shards did not start as expected"
echo "ok: a shard that failed twice stops the batch; nothing merged"

# The same command again: only the shards that did not succeed run, then the merge.
rm "$work/failing/slow-509"
run_batch "$work/a shard fails twice"
same_as_one_batch "$work/a shard fails twice"
got=$(starts)
[[ $got == "506 509 " ]] || fail "the resumed batch started the shards of the seeds $got, not just 506 509"
echo "ok: the same command again runs the shards left and merges the same bytes"

# Bad arguments and a folder of another batch.
status=0
bash "$batch" --seed 1 --runs 0 --results "$work/bad" 2>/dev/null || status=$?
[[ $status -eq 2 ]] || fail "--runs 0 gave the exit code $status, not 2"
status=0
err=$(bash "$batch" --seed 1 --runs 3 --results "$work/all shards" --sim "$sim" 2>&1) || status=$?
[[ $status -eq 2 && $err == *"holds another batch"* ]] || fail "a folder of another batch gave $status: $err"
echo "ok: bad arguments (exit code 2)"

echo "ok (in $((SECONDS - started)) s)"
