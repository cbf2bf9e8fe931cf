#!/bin/bash
# Turns the test corpus's files into seed inputs for loader_fuzz: each seed is one byte naming the
# file's extension (its index in fuzz_input.h's list) followed by the file's content.
# Usage: fuzz/make-seeds.sh <corpus-dir> <seed-dir>
set -euo pipefail
corpus=$1
seeds=$2
mkdir -p "$seeds"
extensions=(mod s3m xm it mid rmi sgt wav mp2 mp3 ogg wma asf flac bin)
n=0
while IFS= read -r -d '' file; do
  [ "$(stat -c %s "$file")" -le 200000 ] || continue
  ext=${file##*.}
  ext=${ext,,}
  [ "$ext" = oga ] && ext=ogg
  index=$((${#extensions[@]} - 1))
  for i in "${!extensions[@]}"; do [ "${extensions[$i]}" = "$ext" ] && index=$i; done
  { printf "\\$(printf '%03o' "$index")"; cat "$file"; } > "$seeds/seed-$n"
  n=$((n + 1))
done < <(find "$corpus" -type f ! -name '*.md' ! -name '*.tsv' -print0 | sort -z)
echo "$n seeds in $seeds"
