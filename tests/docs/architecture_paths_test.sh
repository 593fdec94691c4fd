#!/usr/bin/env bash
# Checks that every file and folder of the repository that a Markdown document names exists, so that
# the document cannot go on naming a path after a file was moved, renamed or removed.
#   architecture_paths_test.sh SOURCE_DIR DOCUMENT
# DOCUMENT is taken relative to SOURCE_DIR, the repository's top folder.
#
# What counts as a path:
# - Only words inside inline code spans (`...`) are looked at; fenced code blocks (``` lines) and
#   plain text are not. A span is split at blanks into words, and a word loses the quotes (" or ')
#   around it.
# - A word is a path when it contains a '/' or ends in one of the suffixes in the list below
#   (e.g. `winlet/platform/core/types.h`, `tools/with-xvfb.sh`, `window_core.cpp`, `dog_action/`).
# - These name things outside the repository and are left alone: an absolute path (/usr/...), a path
#   in a home folder (~/...), an option (a word starting with '-'), a word with '$', '<' or '>' (a
#   CMake or shell expression, or a placeholder such as tools/<name>/) and a path in a build folder (build/..., build-windows/..., any
#   build-*/...), which the build makes.
# - A word with a '/' is a path from the top folder: a file, or a folder when it ends in '/'. With a
#   '*' it is a pattern that must match at least one file or folder.
# - A word without a '/' (a file name alone, e.g. `window_core.cpp`) must be the name of some file of
#   the repository (a '*' in it matches as in find -name).
# The test fails on every path that does not exist, naming its line, and also when the document
# names no path at all (then the rule above no longer matches what the document does).
set -u

if [[ $# -ne 2 ]]; then
  echo "usage: $0 SOURCE_DIR DOCUMENT" >&2
  exit 2
fi
top=$1
document=$2
cd "$top" || { echo "architecture_paths_test: no folder $top" >&2; exit 1; }
[[ -f $document ]] || { echo "architecture_paths_test: $document is missing" >&2; exit 1; }

suffix_pattern='\.(cpp|h|hpp|in|sh|cmake|txt|md|nsi|1|desktop|xml|sbatch|png)$'

# The repository's files for names given alone: everything under the top folder except .git and
# the build folders in it (each holds a CMakeCache.txt).
prune=(-name .git)
while IFS= read -r cache; do
  prune+=(-o -path "./$(dirname "${cache#./}")")
done < <(find . -mindepth 2 -maxdepth 3 -name CMakeCache.txt 2>/dev/null)

is_path() {
  local word=$1
  [[ $word == */* || $word =~ $suffix_pattern ]] || return 1
  case $word in
    /* | '~'* | -* | *'$'* | *'<'* | *'>'*) return 1 ;;
    build/* | build-*/*) return 1 ;;
  esac
  return 0
}

exists() {
  local word=$1
  if [[ $word == */* ]]; then
    if [[ $word == *'*'* ]]; then
      compgen -G "$word" >/dev/null
    elif [[ $word == */ ]]; then
      [[ -d $word ]]
    else
      [[ -e $word ]]
    fi
  else
    [[ -n $(find . \( "${prune[@]}" \) -prune -o -name "$word" -print -quit) ]]
  fi
}

checked=0
missing=0
in_fence=no
line_number=0
while IFS= read -r line || [[ -n $line ]]; do
  line_number=$((line_number + 1))
  if [[ $line =~ ^[[:space:]]*\`\`\` ]]; then
    [[ $in_fence == no ]] && in_fence=yes || in_fence=no
    continue
  fi
  [[ $in_fence == yes ]] && continue
  # The code spans of the line: the text between each pair of backticks.
  rest=$line
  while [[ $rest == *'`'*'`'* ]]; do
    rest=${rest#*'`'}
    span=${rest%%'`'*}
    rest=${rest#*'`'}
    # read splits without expanding a '*' against the files here.
    read -r -a words <<<"$span"
    for word in "${words[@]}"; do
      word=${word#[\"\']}
      word=${word%[\"\']}
      is_path "$word" || continue
      checked=$((checked + 1))
      if ! exists "$word"; then
        echo "$document:$line_number: names $word, which does not exist" >&2
        missing=$((missing + 1))
      fi
    done
  done
done <"$document"

if [[ $checked -eq 0 ]]; then
  echo "architecture_paths_test: $document names no path" >&2
  exit 1
fi
if [[ $missing -gt 0 ]]; then
  echo "architecture_paths_test: $missing of the $checked paths named in $document do not exist" >&2
  exit 1
fi
echo "architecture_paths_test: all $checked paths named in $document exist"
