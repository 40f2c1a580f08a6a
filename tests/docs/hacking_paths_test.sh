# Every path HACKING.md names in backticks exists: a newcomer follows them. A name with a
# slash is looked for from the top of the tree (and from bar/, as the includes are written);
# a bare file name (`bar_layout.*`) at the top or anywhere in the tree. Globs count when they
# match. And the other way: every folder of the tree and every source file of bar/ and
# spinner/ is named there, so a file added or moved cannot leave the map behind.
# Usage: hacking_paths_test.sh SOURCE_DIR
set -euo pipefail
top=$(cd "${1:?source directory}" && pwd)
cd "$top"
missing=()
checked=0
exists() { compgen -G "$1" >/dev/null || [[ -e $1 ]]; }
while IFS= read -r name; do
  # The guide to adding a dialog names the files of its example form, which is not written.
  [[ $name == *widget_thing* ]] && continue
  # a/b.{h,cpp}: each of the pair.
  if [[ $name =~ ^(.*)\{([^}]*)\}(.*)$ ]]; then
    IFS=, read -ra alternatives <<<"${BASH_REMATCH[2]}"
    for alternative in "${alternatives[@]}"; do
      printf '%s\n' "${BASH_REMATCH[1]}$alternative${BASH_REMATCH[3]}"
    done
    continue
  fi
  printf '%s\n' "$name"
done < <(grep -o '`[^`]*`' HACKING.md | tr -d '`' | sort -u) >"${TMPDIR:-/tmp}/hacking-names.$$"
trap 'rm -f "${TMPDIR:-/tmp}/hacking-names.$$"' EXIT
while IFS= read -r name; do
  # Not paths: commands, variables, home and placeholder paths, options, names of keys.
  [[ $name == *' '* || $name == *'$'* || $name == *'<'* || $name == '~'* || $name == -* ||
     $name == *'='* || $name == *'('* || $name == *'"'* || $name == *:* ]] && continue
  # The names of ctest tests.
  [[ $name =~ ^(unit|widget|e2e|layering|docs|install)\.[a-z_.]+$ ]] && continue
  if [[ $name == */* ]]; then
    checked=$((checked + 1))
    exists "$name" || exists "bar/$name" || exists "$name".* || exists "bar/$name".* ||
      missing+=("$name")
  elif [[ $name =~ ^[A-Za-z0-9_@.-]+\.(\*|[a-z]+)$ && $name != *.ini && $name != *.desktop ]]; then
    checked=$((checked + 1))
    exists "$name" ||
      [[ -n $(find bar spinner session tests scripts share docs bench cmake -name "$name" -print -quit 2>/dev/null) ]] ||
      missing+=("$name")
  fi
done <"${TMPDIR:-/tmp}/hacking-names.$$"
# Unnamed folders (data folders below tests/fixtures/ and the help pages aside) and source
# files (by the name before the first dot, as the tables name them).
unnamed=()
while IFS= read -r dir; do
  grep -qF -- "$dir/" HACKING.md || unnamed+=("$dir/")
done < <(find bar spinner session share tests scripts bench docs cmake .ci -type d \
           -not -path 'tests/fixtures/*' -not -path 'share/qxbar/help/*' 2>/dev/null | sort)
while IFS= read -r file; do
  stem=$(basename "$file")
  stem=${stem%%.*}
  grep -qE -- "(^|[^A-Za-z0-9_])$stem([^A-Za-z0-9_]|\$)" HACKING.md || unnamed+=("$file")
done < <(find bar spinner -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) | sort)
if ((${#unnamed[@]})); then
  printf 'FAIL: HACKING.md does not name: %s\n' "${unnamed[@]}" >&2
  exit 1
fi
((checked > 20)) || { echo "FAIL: only $checked paths found in HACKING.md: the reading is broken" >&2; exit 1; }
if ((${#missing[@]})); then
  printf 'FAIL: HACKING.md names what does not exist: %s\n' "${missing[@]}" >&2
  exit 1
fi
echo "ok: $checked paths in HACKING.md exist"
