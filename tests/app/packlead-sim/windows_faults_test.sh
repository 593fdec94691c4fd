#!/usr/bin/env bash
# packlead-sim.exe under Wine, stopped or starved from the Linux side, where the Windows tests cannot
# reach: signals sent to the Wine process of the program, and a disk that fills up.
#   windows_faults_test.sh stops WINDOWS-PACKLEAD-SIM.EXE WINE-RUN.SH WINE-PREFIX
#       SIGINT stops a batch and a single run (exit code 130, the stop's message, no output file and
#       no worker left); SIGTERM and SIGKILL, which Wine does not hand to the program, end it at once,
#       and its job takes every worker with it: no worker is left, and no file of the output's name.
#   windows_faults_test.sh full-disk WINDOWS-PACKLEAD-SIM.EXE WINE-RUN.SH WINE-PREFIX
#       a batch's runs CSV and a single run's trace on a disk that is full or fills up (a tiny tmpfs,
#       so it needs the right to mount one: root): exit code 1, a message naming the file and the
#       reason, no file left.
# Exits with 77 when a tool it needs is missing (pgrep) or it cannot mount the tmpfs.
set -euo pipefail

if [[ $# -ne 4 || ( $1 != stops && $1 != full-disk ) ]]; then
  sed -n '2,12s/^# \{0,1\}//p' "$0" >&2
  exit 2
fi
mode=$1
sim=$(realpath "$2")
wine_run=$(realpath "$3")
prefix=$(realpath "$4")
command -v pgrep >/dev/null || { echo "windows_faults_test: pgrep (procps) is missing" >&2; exit 77; }

# shellcheck source-path=SCRIPTDIR source=../../support/shell_test.sh
source "$(dirname "$0")/../../support/shell_test.sh"
make_work packlead-wine-faults
disk=
# The live processes of the runs in $work: the program and its workers, whose command lines name their
# folder there (a dead process that nothing has reaped yet names nothing).
processes() { pgrep -f -- "$work/" || true; }
stop_runs() {
  local left
  left=$(processes)
  [[ -z "$left" ]] || kill -KILL $left 2>/dev/null || true
  [[ -z "$disk" ]] || umount "$disk" 2>/dev/null || true
}
at_exit stop_runs

# A case that went wrong is reported and counted, and the next case runs.
failures=0
case_failed() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# Starts the program in the background in the fresh folder $1 with the arguments after it; sets $pid.
start() {
  local dir=$1
  shift
  mkdir -p "$dir"
  (cd "$dir" && exec sh "$wine_run" "$prefix" "$sim" "$@" >stdout 2>stderr </dev/null) &
  pid=$!
}

# Whether $1 processes of the runs are alive and a file matches the pattern $2.
running() { [[ $(processes | wc -l) -eq $1 ]] && compgen -G "$2" >/dev/null; }
# Waits (a minute at most) until they are.
wait_until_running() { poll 60 running "$1" "$2"; }

# Waits (ten seconds at most) until none of the runs' processes is alive; the workers of a program
# that died end as Wine closes its handles, a moment after it.
no_processes() { [[ -z "$(processes)" ]]; }
no_process_left() { poll 10 no_processes; }

stops() {
  local stopped="packlead-sim: stopped by SIGINT before the end; no output file was completed"
  # One case per line: the signal, the exit code the shell sees, whether the program says it stopped
  # (only a signal that Wine hands on can be caught), the output's option and file, and the other
  # arguments. The batches would take about 20 s on 8 cores; the single run many minutes. The file is
  # named with its whole path, which the workers' command lines then name too.
  local cases=(
    "INT 130 said --runs-csv out.csv --seed 1 --runs 2000 --jobs 8"
    "INT 130 said --trace trace.csv --seed 1 --encounters 2000000000"
    "TERM 143 - --runs-csv out.csv --seed 1 --runs 2000 --jobs 8"
    "KILL 137 - --runs-csv out.csv --seed 1 --runs 2000 --jobs 8"
  )
  local index=0 line signal expected said option output args dir status workers
  for line in "${cases[@]}"; do
    index=$((index + 1))
    read -r signal expected said option output args <<<"$line"
    read -r -a args <<<"$args"
    dir=$work/$index
    start "$dir" "${args[@]}" "$option" "$dir/$output"
    # A batch runs in 9 processes (the program and its 8 workers), a single run in one; the output's
    # temporary file shows that the work has begun.
    workers=1
    [[ " ${args[*]} " == *" --runs "* ]] && workers=9
    if ! wait_until_running "$workers" "$dir/$output.tmp-*"; then
      case_failed "SIG$signal, ${args[*]}: did not start within a minute: $(cat "$dir/stderr")"
      continue
    fi
    sleep 0.5
    kill -"$signal" "$pid"
    status=0
    { wait "$pid"; } 2>/dev/null || status=$?
    local problems=()
    [[ $status -eq $expected ]] || problems+=("exit code $status, not $expected")
    [[ $said != said || $(cat "$dir/stderr") == "$stopped" ]] || problems+=("standard error: $(cat "$dir/stderr")")
    [[ ! -s "$dir/stdout" ]] || problems+=("standard output: $(cat "$dir/stdout")")
    no_process_left || problems+=("processes left: $(processes | tr '\n' ' ')")
    [[ ! -e "$dir/$output" ]] || problems+=("$output was left")
    # A program that Wine ends cannot remove its temporary file, whose name never looks complete.
    if [[ $said == said ]] && compgen -G "$dir/$output.tmp-*" >/dev/null; then
      problems+=("its temporary file was left")
    fi
    if [[ ${#problems[@]} -eq 0 ]]; then
      echo "ok:     SIG$signal, ${args[*]} $option: exit code $status$([[ $said == said ]] && echo ", said it stopped")"
    else
      case_failed "SIG$signal, ${args[*]} $option: ${problems[*]}"
    fi
  done
}

full_disk() {
  disk=$work/disk
  mkdir -p "$disk"
  if ! mount -t tmpfs -o size=12k tmpfs "$disk" 2>/dev/null; then
    disk=
    echo "windows_faults_test: cannot mount a tmpfs for the full disk (it needs root)" >&2
    exit 77
  fi
  # One case per line: how full the disk is when the program starts, the option, the file on the disk,
  # and the arguments: a runs CSV of 400 rows (about 24 KB), a trace of 200,000 rows (several MB).
  # A disk that is full from the start refuses the first write whole, and the reason is the system's.
  # One that fills up during a write takes part of it, and Wine's C runtime then reports a reason of
  # its own ("Invalid argument", "Bad file descriptor") where Windows's says that the disk is full: so
  # there the message is checked to name the file only.
  local cases=(
    "full --runs-csv out.csv --seed 1 --runs 400 --jobs 8"
    "full --trace trace.csv --seed 1 --encounters 200000"
    "fills --runs-csv out.csv --seed 1 --runs 400 --jobs 8"
    "fills --trace trace.csv --seed 1 --encounters 200000"
  )
  local index=0 line fullness option file args dir status message
  for line in "${cases[@]}"; do
    index=$((index + 1))
    read -r fullness option file args <<<"$line"
    read -r -a args <<<"$args"
    rm -f "$disk/filler"
    [[ $fullness == fills ]] || dd if=/dev/zero of="$disk/filler" bs=4096 2>/dev/null || true
    dir=$work/$index
    start "$dir" "${args[@]}" "$option" "$disk/$file"
    status=0
    { wait "$pid"; } 2>/dev/null || status=$?
    local problems=()
    message="packlead-sim: $option: cannot write '$disk/$file': No space left on device"
    [[ $fullness == full ]] || message="packlead-sim: $option: cannot write '$disk/$file': "
    [[ $status -eq 1 ]] || problems+=("exit code $status, not 1")
    if [[ $fullness == full ]]; then
      [[ $(cat "$dir/stderr") == "$message" ]] || problems+=("standard error: $(cat "$dir/stderr")")
    else
      [[ $(cat "$dir/stderr") == "$message"?* && $(wc -l <"$dir/stderr") -eq 1 ]] ||
        problems+=("standard error: $(cat "$dir/stderr")")
    fi
    [[ ! -s "$dir/stdout" ]] || problems+=("standard output: $(cat "$dir/stdout")")
    [[ -z "$(ls -A "$disk" | grep -vx filler)" ]] || problems+=("files left: $(ls -A "$disk" | tr '\n' ' ')")
    local disk_state="is full"
    [[ $fullness == full ]] || disk_state="fills up"
    if [[ ${#problems[@]} -eq 0 ]]; then
      echo "ok:     $option on a disk that $disk_state: $(cat "$dir/stderr")"
    else
      case_failed "$option on a disk that $disk_state: ${problems[*]}"
    fi
  done
}

if [[ $mode == stops ]]; then
  stops
else
  full_disk
fi
echo "windows_faults_test $mode: $failures failed"
[[ $failures -eq 0 ]]
