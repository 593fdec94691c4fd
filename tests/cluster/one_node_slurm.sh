# shellcheck shell=bash
# A private one-machine Slurm for the tests: munged, slurmctld and slurmd started by hand in a
# temporary folder, stopped by their process ids. Sourced, not run, by a test that sets -euo
# pipefail and has fail() (tests/support/shell_test.sh); the test calls stop_slurm at exit.
#
#   start_slurm FOLDER   starts the daemons with every file of theirs in FOLDER (an empty folder
#                        without spaces in its path, whose parents the user munge may enter) on
#                        the first free pair of ports from 16817, exports SLURM_CONF and waits
#                        until the node is idle
#   stop_slurm           cancels the jobs left, stops the daemons (TERM, then KILL after 5 s),
#                        checks that none of them nor a process of their jobs is left (killing
#                        and reporting those that are) and removes FOLDER
#   wait_for_jobs SECONDS ID...   waits until the jobs ID (and the tasks of an array ID) have left
#                        the queue, polling every 0.2 s; fails after SECONDS
#   job_state ID         prints "STATE REASON" of a job or array task (such as 5_2), from
#                        scontrol (there is no accounting)
#
# The daemons need root (slurmd starts the jobs as their users) and the Debian packages slurm-wlm
# and munge; slurm_tools_missing names what is missing, for a skip. Two of these Slurms (two test
# runs) may run at once on a machine.

slurm_folder=''
slurm_pids=()

slurm_tools_missing() {
  local tool
  for tool in munged mungekey setpriv slurmctld slurmd sbatch squeue scontrol scancel sinfo; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed"; return; }
  done
  id -u munge >/dev/null 2>&1 || { echo "there is no user munge"; return; }
  [[ $(id -u) -eq 0 ]] || echo "the Slurm daemons need root"
}

# True when something listens on the TCP port $1.
port_in_use() {
  local hex
  hex=$(printf '%04X' "$1")
  grep -q -E "^ *[0-9]+: [0-9A-F]+:$hex [0-9A-F]+:[0-9A-F]+ 0A " /proc/net/tcp /proc/net/tcp6 2>/dev/null
}

# The live processes of this Slurm's jobs, one process id a line: the job steps (slurmstepd, which
# slurmd starts with its environment) and the jobs' programs (with SLURM_JOB_ID), both with the
# SLURM_CONF of this Slurm; those of another Slurm on the machine have another.
our_job_processes() {
  local file pid
  for file in $(grep -l -z -x -F "SLURM_CONF=$slurm_folder/slurm.conf" /proc/[0-9]*/environ 2>/dev/null); do
    pid=${file#/proc/}
    pid=${pid%/environ}
    [[ $(ps -o comm= -p "$pid") == slurmstepd ]] || grep -q -z '^SLURM_JOB_ID=' "$file" 2>/dev/null || continue
    [[ $(ps -o stat= -p "$pid" 2>/dev/null) != Z* ]] || continue
    echo "$pid"
  done
}

# The log files of the daemons, for a failure.
show_slurm_logs() {
  local log
  for log in "$slurm_folder"/*.log "$slurm_folder"/munge/*.log; do
    [[ -f $log ]] || continue
    echo "--- $(basename "$log") (last lines)" >&2
    tail -n 15 "$log" >&2
  done
}

start_slurm() {
  slurm_folder=$1
  local short port ready=no
  short=$(hostname -s)
  # Fixed ports, moved on when another Slurm of a test listens there already.
  port=16817
  while port_in_use "$port" || port_in_use $((port + 1)); do
    port=$((port + 2))
    (( port < 16900 )) || fail "no free pair of ports from 16817 to 16899 for slurmctld and slurmd"
  done

  # munged runs as munge and refuses a socket folder that others may write; it needs the path to it.
  chmod 0755 "$slurm_folder"
  mkdir -m 0755 "$slurm_folder/munge"
  mkdir "$slurm_folder/state" "$slurm_folder/spool"
  mungekey --create --keyfile="$slurm_folder/munge/munge.key"
  chown -R munge:munge "$slurm_folder/munge"
  cat >"$slurm_folder/slurm.conf" <<EOF
ClusterName=packlead-test
SlurmctldHost=$short(127.0.0.1)
SlurmctldPort=$port
SlurmdPort=$((port + 1))
SlurmUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$slurm_folder/munge/munge.socket
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
MpiDefault=none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
KillWait=2
SchedulerParameters=batch_sched_delay=0
StateSaveLocation=$slurm_folder/state
SlurmdSpoolDir=$slurm_folder/spool
SlurmctldPidFile=$slurm_folder/slurmctld.pid
SlurmdPidFile=$slurm_folder/slurmd.pid
SlurmctldLogFile=$slurm_folder/slurmctld.log
SlurmdLogFile=$slurm_folder/slurmd.log
NodeName=$short NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=test Nodes=ALL Default=YES MaxTime=INFINITE State=UP
EOF
  export SLURM_CONF=$slurm_folder/slurm.conf

  # In the foreground, each as a child of this shell, so that $! is the daemon itself; the paths on
  # their command lines name this folder, for the check that none is left.
  setpriv --reuid=munge --regid=munge --init-groups -- munged --foreground \
    --socket="$slurm_folder/munge/munge.socket" --key-file="$slurm_folder/munge/munge.key" \
    --pid-file="$slurm_folder/munge/munged.pid" --log-file="$slurm_folder/munge/munged.log" \
    --seed-file="$slurm_folder/munge/munged.seed" </dev/null >>"$slurm_folder/munged-output.log" 2>&1 &
  slurm_pids+=($!)
  local end=$((SECONDS + 10))
  until [[ -S $slurm_folder/munge/munge.socket ]]; do
    (( SECONDS < end )) || { show_slurm_logs; fail "munged did not start within 10 s"; }
    kill -0 "${slurm_pids[0]}" 2>/dev/null || { show_slurm_logs; fail "munged stopped at its start"; }
    sleep 0.1
  done
  slurmctld -D -i -f "$SLURM_CONF" </dev/null >>"$slurm_folder/slurmctld-output.log" 2>&1 &
  slurm_pids+=($!)
  slurmd -D -N "$short" -f "$SLURM_CONF" </dev/null >>"$slurm_folder/slurmd-output.log" 2>&1 &
  slurm_pids+=($!)

  end=$((SECONDS + 20))
  while (( SECONDS < end )); do
    if [[ $(sinfo -h -o %t 2>/dev/null) == idle ]]; then
      ready=yes
      break
    fi
    sleep 0.2
  done
  [[ $ready == yes ]] || { show_slurm_logs; fail "the Slurm node was not idle within 20 s"; }
}

stop_slurm() {
  local pid end left=() i
  [[ -n $slurm_folder ]] || return 0
  if [[ ${#slurm_pids[@]} -eq 3 ]] && kill -0 "${slurm_pids[1]}" 2>/dev/null; then
    # The jobs first, while slurmd can still end their steps.
    scancel --quiet --full --user=root 2>/dev/null || true
    end=$((SECONDS + 10))
    while (( SECONDS < end )) && [[ -n $(squeue -h -o %i 2>/dev/null) ]]; do
      sleep 0.2
    done
  fi
  # slurmd, slurmctld, then munged.
  for (( i = ${#slurm_pids[@]} - 1; i >= 0; --i )); do
    kill -TERM "${slurm_pids[i]}" 2>/dev/null || true
  done
  end=$((SECONDS + 5))
  for pid in "${slurm_pids[@]}"; do
    while kill -0 "$pid" 2>/dev/null && (( SECONDS < end )); do
      sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
      kill -KILL "$pid" 2>/dev/null || true
      left+=("$pid")
    fi
    wait "$pid" 2>/dev/null || true
  done
  # Job steps or programs that outlived slurmd (a dead one that init has not reaped yet does not
  # count), and any other process that names the folder (a daemon's child).
  local others=()
  end=$((SECONDS + 3))
  while :; do
    mapfile -t others < <(our_job_processes; pgrep -f -- "$slurm_folder")
    [[ ${#others[@]} -gt 0 ]] && (( SECONDS < end )) || break
    sleep 0.2
  done
  for pid in "${others[@]}"; do
    left+=("$(ps -o pid=,args= -p "$pid")")
    kill -KILL "$pid" 2>/dev/null || true
  done
  slurm_pids=()
  rm -rf -- "$slurm_folder"
  slurm_folder=''
  if [[ ${#left[@]} -gt 0 ]]; then
    echo "FAIL: processes of the test's Slurm were left, now killed: ${left[*]}" >&2
    return 1
  fi
}

wait_for_jobs() {
  local limit=$1 end queue id
  shift
  end=$((SECONDS + limit))
  while :; do
    queue=$(squeue -h -o %i) || fail "squeue failed"
    local waiting=no
    for id in "$@"; do
      if grep -q -E "^${id}(_|\$)" <<<"$queue"; then
        waiting=yes
      fi
    done
    [[ $waiting == yes ]] || return 0
    if (( SECONDS >= end )); then
      echo "--- squeue" >&2
      squeue >&2 || true
      show_slurm_logs
      fail "the jobs $* were still queued after $limit s"
    fi
    sleep 0.2
  done
}

job_state() {
  scontrol -o show job "$1" | head -n 1 | sed -n 's/.*JobState=\([^ ]*\) Reason=\([^ ]*\).*/\1 \2/p'
}
