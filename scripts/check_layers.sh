#!/usr/bin/env bash
# Checks the one-way layers of src/ by their includes:
#   frame <- {compose, color} <- {draw, filter} <- effects <- *_exports.cpp
# A file may include headers of its own folder and of lower layers only;
# folders of one layer do not include each other. Only the *_exports.cpp
# files include the public header zeltcore.h. Prints every include that
# breaks a rule and fails if there is one.
set -euo pipefail
cd "$(dirname "$0")/../src"

layer_of() {
  case "$1" in
    frame) echo 0 ;;
    compose | color) echo 1 ;;
    draw | filter) echo 2 ;;
    effects) echo 3 ;;
    *) echo -1 ;;
  esac
}

status=0
for file in $(find . -name '*.cpp' -o -name '*.h' | sed 's#^\./##' | sort); do
  folder=${file%%/*}
  own=$(layer_of "$folder")
  if [ "$own" -lt 0 ]; then
    echo "$file: folder '$folder' has no layer"
    status=1
    continue
  fi
  exports=0
  case "$file" in *_exports.cpp) exports=1 ;; esac
  while IFS= read -r target; do
    if [ "$target" = zeltcore.h ]; then
      if [ "$exports" -eq 0 ]; then
        echo "$file: includes zeltcore.h; only *_exports.cpp files may"
        status=1
      fi
      continue
    fi
    [ "$target" = "${target#*/}" ] && continue  # a system or same-folder name
    dir=${target%%/*}
    [ "$dir" = "$folder" ] && continue
    theirs=$(layer_of "$dir")
    [ "$theirs" -lt 0 ] && continue  # not a folder of src/
    if [ "$exports" -eq 0 ] && [ "$theirs" -ge "$own" ]; then
      echo "$file: includes $target, which is not in a lower layer"
      status=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done
if [ "$status" -eq 0 ]; then echo "layers: every include points down"; fi
exit "$status"
