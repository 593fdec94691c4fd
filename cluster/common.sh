# shellcheck shell=bash
# What cluster/slurm/submit.sh and cluster/parallel/batch.sh share: the checks of their arguments and
# the cutting of a batch into shards. Sourced, not run; the caller sets `program` (its name in
# messages) and defines usage() (its --help text).

# Bad arguments: one line on standard error, a pointer to --help, exit code 2.
bad_argument() {
  echo "$program: $*" >&2
  echo "Try '$program --help' for more information." >&2
  exit 2
}

# Any other failure: one line on standard error, exit code 1.
fail() {
  echo "$program: $*" >&2
  exit 1
}

# A bad argument unless the option $1 has a value, $2.
need_value() {
  [[ $# -ge 2 ]] || bad_argument "$1: needs a value"
}

# Prints the decimal number $2 (the value of the option $1) without leading zeros; a bad argument
# unless it is a whole number from $3 to $4.
whole_number() {
  local option=$1 text=$2 low=$3 high=$4
  [[ $text =~ ^[0-9]+$ ]] || bad_argument "$option: '$text' is not a whole number"
  text=${text#"${text%%[!0]*}"}
  text=${text:-0}
  # Compared as strings of the same length first, so that no number overflows the shell's arithmetic.
  if (( ${#text} > ${#high} )) || (( 10#$text < low || 10#$text > high )); then
    bad_argument "$option: $text is out of range ($low to $high)"
  fi
  printf '%s' "$text"
}

readonly last_seed=4294967295

# Checks that the seeds $1 to $1+$2-1 exist.
check_seed_range() {
  local first=$1 runs=$2
  (( first + runs - 1 <= last_seed )) ||
    bad_argument "--runs: the seeds $first to $((first + runs - 1)) go past $last_seed"
}

# The runs per shard when none is given: 1000, for static shards balance their work only from about
# 1000 heavy-tailed runs each (within about 3 %), and more when that would make more than $2 shards
# of the $1 runs.
default_runs_per_shard() {
  local runs=$1 most_shards=$2
  local per_shard=$(( (runs + most_shards - 1) / most_shards ))
  (( per_shard < 1000 )) && per_shard=1000
  printf '%s' "$per_shard"
}

# The absolute path of the program $2 (the value of the option $1): a path, or a name on the PATH.
# Symbolic links stay as they are: the path the user knows is the one the other machines know.
program_path() {
  local option=$1 given=$2 found
  if [[ $given == */* ]]; then
    found=$given
  else
    found=$(command -v -- "$given") || bad_argument "$option: '$given' is not on the PATH"
  fi
  [[ -f $found && -x $found ]] || bad_argument "$option: '$found' is not an executable file"
  realpath -s -- "$found"
}

# Creates the results folder $1 if it is missing and prints its absolute path.
results_folder() {
  mkdir -p -- "$1" || fail "--results: cannot create the folder '$1'"
  realpath -s -- "$1"
}

# Prints the name of the first file of a batch (shards, the joined CSV, the summary, the picture) in
# the folder $1, or nothing.
batch_file_in() {
  local name
  for name in "$1"/shard-*.csv "$1"/runs.csv "$1"/summary.txt "$1"/survival.png; do
    if [[ -e $name ]]; then
      basename -- "$name"
      return
    fi
  done
}
