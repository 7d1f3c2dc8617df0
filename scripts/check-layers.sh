#!/usr/bin/env bash
# Prints every include that goes against the layers (file:line, the include, the rule it
# breaks) and exits 1 when there is one. The rules are those of scripts/layers.txt, which
# the libraries of CMakeLists.txt are built by.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A uses=()
order=()
while IFS= read -r rule; do
  [[ -z "$rule" || "$rule" == \#* ]] && continue
  folder=${rule%%:*}
  list=${rule#*:}
  uses[$folder]=$(echo $list)
  order+=("$folder")
done < scripts/layers.txt

# Known upward includes waiting for their move: "file include" pairs, one a line.
declare -A known=()
while read -r file include _; do
  [[ -z "$file" || "$file" == \#* ]] && continue
  known["$file ${include//\"/}"]=1
done < scripts/layer-exceptions.txt

bad=0
for layer in "${order[@]}"; do
  [[ -d "$layer" ]] || continue
  allowed=" $layer ${uses[$layer]} "
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    text=${rest#*:}
    include=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"$text")
    [[ -n "${known["$file $include"]:-}" ]] && continue
    if [[ "$include" == *..* || "$include" != */* ]]; then
      # A path that leaves the folder or names none is read from the source tree root.
      if [[ "$include" == *..* ]]; then
        echo "$file:$line: #include \"$include\": $layer/ names includes from the source root, without .."
        bad=1
      fi
      continue
    fi
    folder=${include%%/*}
    # A layer under tools/ keeps its two-part name.
    [[ "$include" == tools/*/* ]] && folder=$(cut -d/ -f1-2 <<<"$include")
    if [[ "$allowed" != *" $folder "* ]]; then
      if [[ -n "${uses[$layer]}" ]]; then
        echo "$file:$line: #include \"$include\": $layer/ may include only $layer/ and ${uses[$layer]// //, }/"
      else
        echo "$file:$line: #include \"$include\": $layer/ may include only its own headers"
      fi
      bad=1
    fi
  done < <(find "$layer" -maxdepth 2 \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z |
             xargs -0 grep -Hn -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' || true)
done

# A known offender that no longer includes what it is listed for is a stale entry.
for entry in "${!known[@]}"; do
  file=${entry%% *}
  include=${entry#* }
  if ! grep -q -E "#[[:space:]]*include[[:space:]]*\"$include\"" "$file" 2>/dev/null; then
    echo "scripts/layer-exceptions.txt: $file no longer includes \"$include\": remove the entry"
    bad=1
  fi
done

exit $bad
